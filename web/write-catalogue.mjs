// Writes the module's catalogue as a JavaScript module the page imports, so
// that the page has its methods and landscapes as soon as it loads, without
// loading the module on its main thread:
//   node write-catalogue.mjs ADAM_JS OUTPUT_JS
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { Session } from "./session.js";

const [adamJs, output] = process.argv.slice(2);
const adam = await createRequire(import.meta.url)(resolve(adamJs))();
const json = JSON.stringify(new Session(adam).catalogue());
writeFileSync(output, "// Written by the build from the module's catalogue (app/catalogue.cpp); do not edit.\n"
                      + `export default ${json};\n`);
