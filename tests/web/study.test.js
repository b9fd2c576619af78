// The study's points and its table, as the page has them from the rules core.
"use strict";
const { designPoint: base } = require("./standin");
const test = require("node:test");
const assert = require("node:assert");
// The page's scripts with the rules core, started before the first test.
let terval, studyInputs, studyRows, studyCsv, studyText, pointState;
test.before(async () => {
    terval = await require("./load")();
    ({ studyInputs, studyRows, studyCsv, studyText, pointState } = terval.core);
});

const plan = (over) =>
    Object.assign({ base, variable: "t1", from: 20, to: 95, points: 30, methods: "nueva" }, over);
const varied = (inputs, field) => inputs.map((i) => i[field]);

test("points of a plan", async (t) => {
    const cases = [
        // [what, plan, field, first values, last value, count]
        [
            "evenly spaced points are rounded to a thousandth of their spacing",
            plan({}),
            "t1",
            [20, 22.586, 25.172],
            95,
            30,
        ],
        [
            "the last value is `to` itself",
            plan({ from: 20, to: 21, points: 3 }),
            "t1",
            [20, 20.5],
            21,
            3,
        ],
        [
            "a step that does not divide the span ends at `to` too, the last interval shorter",
            plan({ variable: "presion", from: 2, to: 11, step: 2 }),
            "pressure",
            [2, 4, 6, 8, 10],
            11,
            6,
        ],
        [
            "the rotameter's default step: 3 to 29 by 2, then 30",
            plan({ variable: "rotametro", from: 3, to: 30, step: 2 }),
            "rotameter",
            [3, 5, 7],
            30,
            15,
        ],
        [
            "a rotameter study in points takes whole readings",
            plan({ variable: "rotametro", from: 3, to: 30, points: 8 }),
            "rotameter",
            [3, 7, 11, 15, 18, 22, 26],
            30,
            8,
        ],
        [
            "a last point lost to rounding alone still counts",
            plan({ variable: "nivel", from: 0.1, to: 0.7, step: 0.1 }),
            "level",
            [0.1, 0.2, 0.3],
            0.7,
            7,
        ],
        [
            "a range may run downwards; the step's sign does not matter",
            plan({ variable: "rotametro", from: 30, to: 3, step: -3 }),
            "rotameter",
            [30, 27, 24],
            3,
            10,
        ],
        [
            "downwards in evenly spaced points",
            plan({ variable: "nivel", from: 100, to: 10, points: 7 }),
            "level",
            [100, 85, 70],
            10,
            7,
        ],
        [
            "a value is what PASS.txt receives (15 significant digits)",
            plan({ variable: "nivel", from: 10, to: 20, step: 0.7 }),
            "level",
            [10, 10.7, 11.4, 12.1, 12.8, 13.5, 14.2, 14.9, 15.6, 16.3, 17, 17.7, 18.4, 19.1, 19.8],
            20,
            16,
        ],
    ];
    for (const [what, p, field, first, last, count] of cases) {
        await t.test(what, () => {
            const { inputs, problem } = studyInputs(p);
            assert.strictEqual(problem, undefined);
            const values = varied(inputs, field);
            assert.deepStrictEqual(values.slice(0, first.length), first);
            assert.strictEqual(values[values.length - 1], last);
            assert.strictEqual(values.length, count);
        });
    }
});

test("the note says where the points differ from the boxes, as the desktop says it", () => {
    const { studyValuesNote } = terval.core;
    assert.strictEqual(
        studyValuesNote(plan({ variable: "rotametro", from: 3, to: 30, step: 2 }), ","),
        "El paso 2 no divide el rango: el estudio acaba en 30 y su último " +
            "intervalo, de 29 a 30, es más corto."
    );
    assert.strictEqual(
        studyValuesNote(plan({ variable: "rotametro", from: 3, to: 30, points: 8 }), ","),
        "El rotámetro solo marca lecturas enteras: el estudio usa las lecturas " +
            "3, 7, 11, 15, 18, 22, 26 y 30."
    );
    assert.strictEqual(
        studyValuesNote(plan({ variable: "t1", from: 20, to: 20.7, step: 0.1 }), ","),
        ""
    );
    assert.strictEqual(
        studyValuesNote(plan({ variable: "t1", from: 20, to: 21, step: 0.3 }), ","),
        "El paso 0,3 no divide el rango: el estudio acaba en 21 y su último " +
            "intervalo, de 20,9 a 21, es más corto."
    );
});

test("both methods: the new correlation first at every value, the base case kept", () => {
    const { inputs } = studyInputs(
        plan({ variable: "presion", from: 5, to: 15, points: 3, methods: "ambos" })
    );
    assert.deepStrictEqual(
        inputs.map((i) => [i.pressure, i.method]),
        [
            [5, 1],
            [5, 0],
            [10, 1],
            [10, 0],
            [15, 1],
            [15, 0],
        ]
    );
    assert.ok(inputs.every((i) => i.t1 === 25 && i.level === 73 && i.pamb === 695.3856));
    const literature = studyInputs(plan({ methods: "bibliografica", points: 2 })).inputs;
    assert.deepStrictEqual(
        literature.map((i) => i.method),
        [0, 0]
    );
});

test("plans that cannot run give the desktop's sentence", () => {
    const cases = [
        [plan({ to: 20 }), "Los valores inicial y final del estudio deben ser distintos."],
        [plan({ points: 1 }), "Un estudio necesita al menos 2 puntos."],
        [plan({ step: 0 }), "El paso del estudio debe ser un número mayor que 0."],
        [
            plan({ points: 501 }),
            "Un estudio puede tener como mucho 500 puntos; con estos valores serían 501.",
        ],
        [
            plan({ step: 0.25, methods: "ambos" }),
            "Un estudio puede tener como mucho 500 puntos (250 por cada método); con estos " +
                "valores serían 301 por método.",
        ],
        [
            plan({ from: 15, to: 30, points: 4 }),
            "La temperatura de entrada de lintara\n debe estar entre 20ºC y 97.84ºC",
        ],
        [
            plan({ variable: "presion", from: 0, to: 10, points: 3 }),
            "La presión de entrada debe ser mayor que 0 psig y no pasar de 211 psig.",
        ],
        [
            plan({ variable: "nivel", from: 0, to: 10, points: 3 }),
            "El nivel de los tubos debe ser mayor que 0 cm y no pasar de 147 cm (la longitud de " +
                "los tubos).",
        ],
        [
            plan({ variable: "rotametro", from: 3, to: 31, step: 1 }),
            "La lectura del rotámetro debe estar entre 3 y 30 GPM.",
        ],
    ];
    for (const [p, sentence] of cases)
        assert.deepStrictEqual(studyInputs(p), { problem: sentence });
    // A T1 range in K is checked in ºC: 293.15 K is 20 ºC.
    const kelvin = studyInputs(
        plan({
            base: Object.assign({}, base, { unit: 1, t1: 300 }),
            from: 293.15,
            to: 300,
            points: 2,
        })
    );
    assert.deepStrictEqual(varied(kelvin.inputs, "t1"), [293.15, 300]);
});

const results = {
    t2: 31.5,
    t3: 96.85,
    t4: 120.25,
    t5: 96.85,
    t6: 30.125,
    flowEvap: 0.0123456,
    flowCond: 0.0001,
};
const points = [
    {
        input: Object.assign({}, base, { t1: 20.5 }),
        finished: true,
        outcome: { outcome: "ok", exitCode: 0, results, solution: "directa" },
    },
    {
        input: Object.assign({}, base, { t1: 90 }),
        finished: true,
        outcome: { outcome: "failed", exitCode: 7 },
    },
    {
        input: Object.assign({}, base, { t1: 95, method: 0 }),
        finished: false,
        outcome: { outcome: "cancelled" },
    },
    { input: base, finished: false, outcome: null },
];

test("each point's state in words", () => {
    assert.deepStrictEqual(points.map(pointState), [
        "ok",
        "sin solución física",
        "cancelado",
        "pendiente",
    ]);
    const words = [
        [{ outcome: "failed", exitCode: 2 }, "datos no válidos"],
        [{ outcome: "failed", exitCode: 4 }, "no converge"],
        [{ outcome: "failed", exitCode: 5 }, "sin valor numérico"],
        [{ outcome: "failed", exitCode: 9 }, "error 9"],
        [{ outcome: "timedOut" }, "tiempo agotado"],
        [{ outcome: "crashed" }, "terminó de forma anormal"],
        [{ outcome: "badResults" }, "resultados incompletos"],
    ];
    for (const [outcome, text] of words)
        assert.strictEqual(pointState({ input: base, finished: true, outcome }), text);
});

test("the CSV in both dialects, and the clipboard's text", () => {
    const text = (document) => document;
    const coma = text(studyCsv(points.slice(0, 2), 2, "coma")).split("\r\n");
    assert.ok(coma[0].startsWith("\uFEFFT1 (ºC);Tamb (ºC);Pamb corregida (mmHg);"));
    assert.ok(
        coma[0].endsWith(
            ";Mevap (kg/s);Mcond (kg/s);Estado;Caudal de agua (L/min);" +
                "Caudal de agua (kg/s);Solución del condensador (iterativa / " +
                "directa);T4 sin sobrecalentamiento (sí: T4 = T3)"
        )
    );
    // Without a density table the mass flow of the reading is left empty.
    // The inputs as sent, the results with the decimals of resultados.txt (halves away from
    // zero), the flow of the reading to 0.1 L/min.
    assert.strictEqual(
        coma[1],
        "20,5;25;695,3856;10;73;12;1;2;31,50;96,85;120,25;96,85;30,13;" +
            "0,0123456;0,0001000;ok;52,2;;directa;no"
    );
    assert.strictEqual(coma[2], "90;25;695,3856;10;73;12;1;2;;;;;;;;sin solución física;52,2;;;");
    assert.strictEqual(coma[3], "");
    assert.strictEqual(coma.length, 4);
    // In kelvin, with a decimal point and commas between fields.
    const punto = text(studyCsv(points.slice(0, 1), 1, "punto")).split("\r\n");
    assert.ok(punto[0].includes(",T2 (K),T3 (K),"));
    assert.strictEqual(
        punto[1],
        "20.5,25,695.3856,10,73,12,1,2,304.65,370.00,393.40,370.00," +
            "303.27,0.0123456,0.0001000,ok,52.2,,directa,no"
    );
    // A cell holding the separator or a quote is quoted.
    const quoted = text(terval.core.csvDocument(["a;b", 'c"d'], [["1,5", "x"]], "coma"));
    assert.strictEqual(quoted, '\uFEFF"a;b";"c""d"\r\n1,5;x\r\n');
    // The clipboard: tabs, "\n" line ends, the decimal separator asked for, no byte-order mark.
    const lines = studyText(points.slice(0, 2), 2, ",").split("\n");
    assert.ok(lines[0].startsWith("T1 (ºC)\tTamb (ºC)\t"));
    assert.strictEqual(lines[1].split("\t")[8], "31,50");
    assert.strictEqual(
        lines[2].split("\t").slice(8).join("|"),
        "|||||||sin solución física|52,2|||"
    );
    assert.strictEqual(terval.core.tabSeparatedText(["a\tb"], [["c\nd"]]), "a b\nc d\n");
});

test("rows show T1 as sent and temperatures in the unit asked for", () => {
    const rows = studyRows(points.slice(0, 1), 3);
    assert.strictEqual(rows[0][0], "20.5");
    assert.strictEqual(Number(rows[0][8]), 31.5 * 1.8 + 32);
});
