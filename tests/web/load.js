// Loads the page's scripts into this Node process, in the order the page loads them, and
// returns the simulator's namespace.
"use strict";
const path = require("path");

const web = path.join(__dirname, "..", "..", "web", "js");
const scripts = ["numbers", "barometer", "checks", "results", "flow", "study", "studyrun", "scan",
                 "nearest", "session"];

module.exports = function load() {
    for (const name of scripts) require(path.join(web, name + ".js"));
    return globalThis.terval;
};
