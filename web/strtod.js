// The number a text spells in full (decimal or a C hex float), parsed by the
// C library's strtod inside the module (adam), as explore parses it; NaN if
// none.
export function parseNumber(adam, text) {
  const size = adam.lengthBytesUTF8(text) + 1;
  const pointer = adam._malloc(size);
  adam.stringToUTF8(text, pointer, size);
  const value = adam._adamParse(pointer);
  adam._free(pointer);
  return value;
}
