// A number as C's strtod reads a whole field, without the module, so that
// the page checks its fields at once: decimal (correctly rounded, as
// JavaScript's Number rounds it), a C hex float (0x1.8p-3, rounded to
// nearest, ties to even), or infinity and NaN in C's spellings. NaN when the
// text is not all one number. web/test/logic.test.mjs holds it to the
// module's own strtod on a table of texts.
import { numberText } from "./scales.js";

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
const HEX = /^([+-]?)0[xX]([0-9a-fA-F]*)\.?([0-9a-fA-F]*)(?:[pP]([+-]?\d+))?$/;
const SPECIAL = /^([+-]?)(inf|infinity|nan(\([0-9A-Za-z_]*\))?)$/i;

export function parseNumber(whole) {
  const text = whole.replace(/^[ \t\n\v\f\r]+/, ""); // strtod skips leading white space
  if (DECIMAL.test(text)) {
    return Number(text);
  }
  const hex = HEX.exec(text);
  if (hex && hex[2] + hex[3] !== "") {
    return hexValue(hex[1] === "-", hex[2] + hex[3], Number(hex[4] ?? 0) - 4 * hex[3].length);
  }
  const special = SPECIAL.exec(text);
  if (special) {
    return special[2].toLowerCase().startsWith("inf") ? (special[1] === "-" ? -Infinity : Infinity) : NaN;
  }
  return NaN;
}

// A whole number with its thousands grouped ("1,000,000"), as the page writes
// counts. Written out rather than by toLocaleString, whose first call in a
// page loads the locale data and holds the main thread for about 100 ms.
export const grouped = (n) => String(n).replace(/\B(?=(\d{3})+$)/g, ",");

// A field's text as explore is to read it: trimmed, and the minus sign that
// people copy from print (U+2212, the page's own) written as "-".
export const plainText = (text) => text.trim().replace(/\u2212/g, "-");

// Two numbers as a person types a point: a comma, spaces or both between
// them ("0.5, -0.25", "0.5 -0.25"); null unless there are two parts.
export function parsePair(text) {
  const parts = plainText(text).split(/\s*,\s*|\s+/);
  return parts.length === 2 ? parts.map(parseNumber) : null;
}

// (-1)^negative * digits (hex) * 2^exponent, rounded to the nearest double.
function hexValue(negative, digits, exponent) {
  let m = BigInt(`0x${digits}`);
  const sign = negative ? -1 : 1;
  if (m === 0n) {
    return sign * 0;
  }
  // Keep 53 significant bits (or fewer below the normal range), with the
  // bits shifted out deciding the rounding.
  const bits = m.toString(2).length;
  const top = exponent + bits - 1; // the leading bit's power of two
  const keep = Math.max(1, Math.min(53, top + 1074 + 1));
  if (bits > keep) {
    const drop = BigInt(bits - keep);
    const rest = m & ((1n << drop) - 1n);
    const half = 1n << (drop - 1n);
    m >>= drop;
    exponent += Number(drop);
    if (rest > half || (rest === half && (m & 1n) === 1n)) {
      m += 1n;
    }
  }
  // m has at most 54 bits and 2^exponent may be out of range alone: scale
  // in two exact steps.
  const value = Number(m) * 2 ** Math.max(exponent, -1074) * 2 ** Math.min(0, exponent + 1074);
  return sign * value;
}

// A number's text cut to digits significant digits, for reading (the state
// table, the update written out, the legend); the text itself where digits
// is null or the text is not a finite number. The lines, the download and the
// PyTorch script keep every digit.
export function readable(text, digits) {
  const value = Number(text);
  return digits && text !== "" && Number.isFinite(value) ? numberText(value, digits) : text;
}
