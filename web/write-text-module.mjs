// Writes a text file as a JavaScript module whose default export is the
// text, so that the page can embed it (the Python twin of the portable
// maths, in the PyTorch script):
//   node write-text-module.mjs INPUT OUTPUT_JS
import { readFileSync, writeFileSync } from "node:fs";

const [input, output] = process.argv.slice(2);
writeFileSync(output, `// Written by the build from ${input.split("/").slice(-2).join("/")}; do not edit.\n`
                      + `export default ${JSON.stringify(readFileSync(input, "utf8"))};\n`);
