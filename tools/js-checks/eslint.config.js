// The linter's rules for the tree's JavaScript (tools/check-js runs it). The page's scripts
// (web/views, web/engine) are classic scripts: each one adds its part to the one namespace `terval` of the
// page, in the order of web/scripts.txt, and the browser loads them into the page; the worker's
// script runs in a web worker, behind the engine's glue code (which is Emscripten's and not
// linted); the page's build tool web/minify.js and the web tests (tests/web) are Node CommonJS.
"use strict";
const js = require("@eslint/js");
const globals = require("globals");

const shared = {
    ...js.configs.recommended.rules,
    // An argument that a callback is given but does not use may keep its name.
    "no-unused-vars": ["error", { args: "none", caughtErrors: "none" }],
    "no-var": "error",
    "prefer-const": "error",
    eqeqeq: ["error", "always", { null: "ignore" }],
};

module.exports = [
    {
        files: ["web/views/*.js", "web/engine/*.js"],
        ignores: ["web/engine/worker.js"],
        languageOptions: {
            ecmaVersion: 2022,
            sourceType: "script",
            globals: {
                ...globals.browser,
                // The chart library, a script of the page before ours.
                uPlot: "readonly",
            },
        },
        rules: shared,
    },
    {
        files: ["web/engine/worker.js"],
        languageOptions: {
            ecmaVersion: 2022,
            sourceType: "script",
            globals: {
                ...globals.worker,
            },
        },
        rules: shared,
    },
    {
        files: ["web/minify.js", "tests/web/**/*.js", "tools/js-checks/*.js"],
        languageOptions: {
            ecmaVersion: 2022,
            sourceType: "commonjs",
            globals: { ...globals.node },
        },
        rules: {
            ...shared,
            // The tests write numbers with all the digits a file may hold, to read them back.
            "no-loss-of-precision": "off",
        },
    },
];
