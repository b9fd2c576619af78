// Loads the page's scripts that need no document into this Node process, in the order the page
// loads them (web/scripts.txt, above its line "--- views"), and starts the rules core the build
// made for Node (TERVAL_CORE_JS names it, as the build gives it to the tests). Resolves with the
// simulator's namespace, terval.core ready:
//
//     const terval = await require("./load")();
"use strict";
const fs = require("fs");
const path = require("path");

const web = path.join(__dirname, "..", "..", "web");

function scripts() {
    const names = [];
    for (const line of fs.readFileSync(path.join(web, "scripts.txt"), "utf8").split("\n")) {
        if (line.startsWith("---")) break;
        if (line.trim() && !line.startsWith("#")) names.push(line.trim());
    }
    return names;
}

let loaded = null;
module.exports = function load() {
    if (!loaded) {
        const core = process.env.TERVAL_CORE_JS;
        if (!core || !fs.existsSync(core))
            return Promise.reject(new Error("TERVAL_CORE_JS must name the rules core for Node"));
        for (const name of scripts()) require(path.join(web, name));
        loaded = globalThis.terval.startCore(require(core)).then(() => globalThis.terval);
    }
    return loaded;
};
