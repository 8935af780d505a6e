// A method's update written out for one iteration: each line of the
// catalogue's update (app/catalogue.cpp: the code's own grouping) as a
// formula in symbols, then with the iteration's numbers put in, then its
// value. Every number is the run's own, as explore --trace prints it (the
// helper's state rows, %.17g); nothing is recomputed here. evaluate()
// redoes a line in doubles, for the test that holds each line to the
// module's numbers bit for bit.
import { readable } from "./numbers.js";

const TOKEN = /\s*(\{[a-z0-9-]+'?\}|[0-9]+(?:\.[0-9]+)?|max|min|abs|bysign|sign|float32|[−+·/^√(),])/y;
const NUMBER = /^[0-9]/;
// The functions a formula may call: each one's value from its arguments,
// as the code computes it.
const FUNCTIONS = {
  // max(a, b) and min(a, b), NaN if either is (as the code's are).
  max: (a, b) => (Number.isNaN(a) || Number.isNaN(b) ? NaN : Math.max(a, b)),
  min: (a, b) => (Number.isNaN(a) || Number.isNaN(b) ? NaN : Math.min(a, b)),
  abs: (a) => Math.abs(a),
  // −1, 0 or 1, and 0 for NaN (torch.sign's).
  sign: (a) => (a > 0 ? 1 : a < 0 ? -1 : 0),
  // a where s < 0, c where s > 0, b otherwise (s = 0 or NaN).
  bysign: (s, a, b, c) => (s < 0 ? a : s > 0 ? c : b),
  float32: (a) => Math.fround(a),
};
const NAME = /^\{([a-z0-9-]+)('?)\}$/;

export function tokens(formula) {
  const list = [];
  for (let at = 0; formula.slice(at).trim() !== ""; at = TOKEN.lastIndex) {
    TOKEN.lastIndex = at;
    const m = TOKEN.exec(formula);
    if (m === null) {
      throw new Error(`cannot read '${formula}' from ${at}`);
    }
    list.push(m[1]);
  }
  return list;
}

// The lines of method's update that hold at iteration t, on(name) saying
// whether a parameter or state column is not 0 at t. A line's when is
// conditions separated by spaces, all of which hold: "first" at t = 1,
// "later" after it, "plain" with every flag off, a name while it is on
// ("nesterov", "weight-decay", "rect"), "no-" and a name while it is off.
// Each line's {decayed} is written out: the gradient with the L2 weight
// decay while the method's weight-decay is on, else the gradient.
const holds = (method, t, on) => (condition) => condition === ""
  || (condition === "first" && t === 1) || (condition === "later" && t > 1)
  || (condition === "plain" && !method.flags.some(on))
  || (!["first", "later", "plain"].includes(condition)
      && (condition.startsWith("no-") ? !on(condition.slice(3)) : on(condition)));
export const linesAt = (method, t, on) => {
  const decayed = "weight-decay" in method.defaults && on("weight-decay") ? "({gradient} + ({weight-decay}·{x'}))"
    : "{gradient}";
  return method.update.filter(({ when }) => when.split(" ").every(holds(method, t, on)))
    .map((line) => ({ ...line, formula: line.formula.replaceAll("{decayed}", decayed) }));
};

// A formula's tokens joined as one writes them, "((1 − β₁)·g)": spaces
// around a binary +, − and /, none elsewhere.
function join(parts) {
  let text = "";
  parts.forEach((p, i) => {
    const afterOperand = i > 0 && !["(", "√", "+", "−", "·", "/", "^", ","].includes(parts[i - 1]) && !(parts[i - 1] in FUNCTIONS);
    text += ["+", "−", "/"].includes(p) && afterOperand ? ` ${p} ` : p === "," ? ", " : p;
  });
  return text;
}

// The formula with each name as word(name, previous) gives it.
export function write(formula, word) {
  return join(tokens(formula).map((token) => {
    const name = NAME.exec(token);
    return name ? word(name[1], name[2] === "'") : token;
  }));
}

// The value of a formula, each name's value from value(name, previous) and
// powers by pow: the grouping as written, each operation in doubles.
export function evaluate(formula, value, pow) {
  const list = tokens(formula);
  let at = 0;
  const peek = () => list[at];
  const take = () => list[at++];
  const primary = () => {
    const token = take();
    if (token === "(") {
      const v = expression();
      take(); // ")"
      return v;
    }
    if (token === "√") {
      return Math.sqrt(primary());
    }
    if (NUMBER.test(token)) {
      return Number(token);
    }
    if (token in FUNCTIONS) {
      take(); // "("
      const args = [expression()];
      while (take() === ",") {
        args.push(expression());
      }
      return FUNCTIONS[token](...args);
    }
    const [, name, previous] = NAME.exec(token);
    return value(name, previous === "'");
  };
  const power = () => {
    const base = primary();
    return peek() === "^" ? (take(), pow(base, unary())) : base;
  };
  const unary = () => (peek() === "−" ? (take(), -unary()) : power());
  const term = () => {
    let v = unary();
    while (peek() === "·" || peek() === "/") {
      v = take() === "·" ? v * unary() : v / unary();
    }
    return v;
  };
  const expression = () => {
    let v = term();
    while (peek() === "+" || peek() === "−") {
      v = take() === "+" ? v + term() : v - term();
    }
    return v;
  };
  const v = expression();
  if (at !== list.length) {
    throw new Error(`'${formula}' has more after token ${at}`);
  }
  return v;
}

// A line of code that a narrow screen may wrap after a "·" or before a
// "(" (and at its spaces), never inside a number: <wbr> there, its text
// unchanged.
function breakable(code) {
  const pieces = code.textContent.split(/(?<=·)|(?=\()/);
  code.replaceChildren(...pieces.flatMap((piece, i) => (i === 0 ? [piece] : [document.createElement("wbr"), piece])));
  return code;
}

const element = (tag, text, className) => {
  const e = document.createElement(tag);
  e.textContent = text;
  if (className) {
    e.className = className;
  }
  return e;
};

// The shown run's update at iteration k in #formulas, for the coordinate
// chosen beside it: columns and the rows current and previous (iteration
// k - 1, whose x at k = 1 is the start) as the helper's state answer has
// them, held the values the run used.
export function showUpdate(page, k, { columns, current, previous, held }) {
  const { $, catalogue } = page;
  const i = Number($("formulas-coordinate").value);
  if (k === 0) {
    $("formulas").replaceChildren(element("p", `Iteration 0 is the start, (${current[0]}, ${current[1]}): nothing is updated yet, and the method's state starts at 0.`));
    return;
  }
  const symbol = (name) => catalogue.symbols[name] ?? catalogue.parameters[name]?.symbol ?? name;
  const word = (name, before) => `${symbol(name)}${before ? "_prev" : ""}`;
  const cell = (row, name) => row[2 * columns.indexOf(name) + i];
  const number = (name, before) => {
    // At iteration 1 the state before the first update is its start, 0.
    const full = name === "t" ? String(k) : name in held && !columns.includes(name) ? held[name]
      : before && k === 1 && name !== "x" ? "0" : cell(before ? previous : current, name);
    const text = readable(full, page.state.digits);
    return text.startsWith("-") ? `(${text})` : text;
  };
  const method = catalogue.methods[page.shownRun().method];
  const on = (name) => Number(name in held && !columns.includes(name) ? held[name] : cell(current, name)) !== 0;
  const lines = linesAt(method, k, on).map((line) => {
    const block = element("div", "", "update-line");
    block.dataset.quantity = line.quantity;
    const left = symbol(line.quantity);
    const meaning = element("details", "");
    meaning.append(element("summary", `what is ${left}?`), element("p", line.meaning));
    block.append(breakable(element("code", `${left} = ${write(line.formula, word)}`)),
                 breakable(element("code", `= ${write(line.formula, number)}`)),
                 breakable(element("code", `= ${readable(cell(current, line.quantity), page.state.digits)}`)), meaning);
    return block;
  });
  $("formulas").replaceChildren(...lines);
}
