// A practice's ranges as the page's rules core says them: the cases the desktop's core tests
// run too (tests/shared/practica.json), through the calls a practice of the page will make.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const cases = require(path.join(__dirname, "..", "shared", "practica.json"));

let core;
test.before(async () => {
    ({ core } = await require("./load")());
});

test("a run outside a practice's ranges is told what the practice asks", () => {
    for (const c of cases.runs)
        assert.strictEqual(
            core.practiceRangeProblem(cases.practice, c.input, c.barometer),
            c.said,
            c.why
        );
});

test("a study outside a practice's ranges is told what the practice asks", () => {
    for (const c of cases.studies)
        assert.strictEqual(core.practiceStudyProblem(cases.practice, c.plan, 695), c.said, c.why);
    assert.deepStrictEqual(core.practiceStudyRange(cases.practice, "t1", 2), [20, 40]);
    assert.strictEqual(core.practiceStudyRange(cases.practice, "nivel", 2), null);
});

test("the conditions a practice may set", () => {
    assert.strictEqual(core.conditionProblem("rotametro", 12, 2), "");
    assert.strictEqual(
        core.conditionProblem("rotametro", 12.5, 2),
        "La lectura del rotámetro debe ser un número entero de 3 a 30."
    );
    assert.deepStrictEqual(core.practiceKeys(), [
        "t1",
        "presion",
        "nivel",
        "rotametro",
        "tamb",
        "barometro",
    ]);
    const step = Object.assign({ vary: "t1", studyStep: 9 }, cases.practice);
    assert.strictEqual(core.practiceStudyStep(step, 3), 16.2);
});
