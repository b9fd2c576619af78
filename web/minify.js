// Minifies scripts for the page: comments and white space out, local names shortened. Nothing
// else changes: no property, global or string is renamed and no code is rewritten, so that the
// minified script does exactly what its source does.
//
//     node web/minify.js EMSCRIPTEN_ROOT < SCRIPT > MINIFIED
//
// It uses the parser (acorn) and the printer and name mangler (terser) that Emscripten's own
// JavaScript optimizer uses, from Emscripten's installation: nothing beyond what builds the
// engine.
"use strict";
const fs = require("fs");
const path = require("path");

const root = process.argv[2];
if (!root) {
    process.stderr.write("usage: node minify.js EMSCRIPTEN_ROOT < SCRIPT > MINIFIED\n");
    process.exit(2);
}
// Emscripten finds acorn on NODE_PATH (Debian keeps it outside Node's default paths).
const acorn = require("acorn");
const terser = require(path.join(root, "third_party", "terser"));

const source = fs.readFileSync(0, "utf8");
let tree;
try {
    tree = acorn.parse(source, { ecmaVersion: 2020, sourceType: "script" });
} catch (error) {
    process.stderr.write("minify.js: " + error.message + "\n");
    process.exit(1);
}
const top = terser.AST_Node.from_mozilla_ast(tree);
top.figure_out_scope({});
top.compute_char_frequency({});
top.mangle_names({});
process.stdout.write(top.print_to_string({ beautify: false, comments: false }) + "\n");
