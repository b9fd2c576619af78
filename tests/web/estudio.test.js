// The page's study against terval-estudio: for the same study, the page's points run by the
// native engine and written by the page's CSV writer give terval-estudio's bytes.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
// The page's scripts with the rules core, started before the first test.
let terval;
test.before(async () => {
    terval = await require("./load")();
});
const { appDir, runAll, outcomeOf } = require("./native");

// The options of terval-estudio and the same study as the page plans it.
const studies = [
    {
        what: "T1 over the model's whole range, the default dialect",
        args: ["--variable", "t1", "--desde", "20", "--hasta", "95", "--puntos", "30"],
        plan: { variable: "t1", from: 20, to: 95, points: 30, methods: "nueva" },
    },
    {
        what: "pressure by a step, both methods, decimal point",
        args: [
            "--variable",
            "presion",
            "--desde",
            "2",
            "--hasta",
            "40",
            "--paso",
            "4.5",
            "--metodo",
            "ambos",
            "--csv",
            "punto",
        ],
        plan: { variable: "presion", from: 2, to: 40, step: 4.5, methods: "ambos" },
    },
    {
        what: "T1 in kelvin, downwards, other ambient values, literature equations",
        args: [
            "--variable",
            "t1",
            "--unidad",
            "K",
            "--t1",
            "300",
            "--desde",
            "350",
            "--hasta",
            "300",
            "--puntos",
            "7",
            "--tamb",
            "22,5",
            "--barometro",
            "735",
            "--metodo",
            "bibliografica",
            "--rotametro",
            "20",
        ],
        plan: { variable: "t1", from: 350, to: 300, points: 7, methods: "bibliografica" },
        base: { t1: 300, unit: 1, tamb: 22.5, barometer: 735, rotameter: 20 },
    },
    {
        what: "level and rotameter readings that need rounding, decimal point",
        args: [
            "--variable",
            "nivel",
            "--desde",
            "5",
            "--hasta",
            "146.9",
            "--puntos",
            "9",
            "--rotametro",
            "3",
            "--presion",
            "35",
            "--csv",
            "punto",
        ],
        plan: { variable: "nivel", from: 5, to: 146.9, points: 9, methods: "nueva" },
        base: { rotameter: 3, pressure: 35 },
    },
    // A step that does not divide the range ends at "Hasta"; points on the rotameter are whole
    // readings.
    {
        what: "rotameter by a step that does not divide the range",
        args: ["--variable", "rotametro", "--desde", "3", "--hasta", "30", "--paso", "2"],
        plan: { variable: "rotametro", from: 3, to: 30, step: 2, methods: "nueva" },
    },
    {
        what: "rotameter in 8 points",
        args: [
            "--variable",
            "rotametro",
            "--desde",
            "3",
            "--hasta",
            "30",
            "--puntos",
            "8",
            "--t1",
            "40",
        ],
        plan: { variable: "rotametro", from: 3, to: 30, points: 8, methods: "nueva" },
        base: { t1: 40 },
    },
];

function pageBase(over, tables) {
    const b = Object.assign(
        { t1: 25, unit: 2, tamb: 25, barometer: 700, pressure: 10, level: 73, rotameter: 12 },
        over
    );
    const pamb = terval.core.correctedPressure(tables, b.tamb, b.barometer);
    return {
        t1: b.t1,
        tamb: b.tamb,
        pamb,
        pressure: b.pressure,
        level: b.level,
        rotameter: b.rotameter,
        method: 1,
        unit: b.unit,
    };
}

test("the page's study CSV is terval-estudio's, byte for byte", async (t) => {
    const app = appDir();
    const read = (name) => fs.readFileSync(path.join(app, name), "latin1");
    const tables = terval.core.loadTables(read("temperatura.txt"), read("latitud.txt"));
    assert.strictEqual(terval.core.loadDensity(read("bd.txt")), "");
    for (const s of studies) {
        await t.test(s.what, async () => {
            const expected = execFileSync(
                path.join(app, "terval-estudio"),
                s.args.concat(["--datos", app])
            );
            const plan = Object.assign({ base: pageBase(s.base, tables) }, s.plan);
            const { inputs, problem } = terval.core.studyInputs(plan);
            assert.strictEqual(problem, undefined);
            const runs = await runAll(inputs.map((input) => terval.core.passFileContents(input)));
            const points = inputs.map((input, i) => ({
                input,
                finished: true,
                outcome: outcomeOf(terval, runs[i]),
            }));
            const dialect = s.args.includes("punto") ? "punto" : "coma";
            const csv = Buffer.from(
                terval.core.studyCsv(points.map(terval.studyRun.plainPoint), 2, dialect)
            );
            assert.strictEqual(csv.toString("utf8"), expected.toString("utf8"));
            assert.ok(csv.equals(expected));
        });
    }
});
