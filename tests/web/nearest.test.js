// The quick scans and the search around a refused run as the page runs the core's plans in its
// engine workers (stand-ins here): bounded in time and never guessing, the search going outwards
// from the run's own values, its runs without a trace. (The values a scan tries, the scales, and the sentence
// are checked against the table both faces read, in test_rules.js.)
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { answeringWorkers, columns, patternWorkers } = require("./standin");
// The page's scripts with the rules core, started before the first test.
let terval, StudyRun, RangeScan, NearbyConditions, nearbyText, scaleValues, sideFinding;
test.before(async () => {
    terval = await require("./load")();
    ({ StudyRun } = terval.studyRun);
    ({ RangeScan } = terval.scan);
    ({ NearbyConditions } = terval.nearest);
    ({ nearbyText, scaleValues, sideFinding } = terval.core);
});

const base = {
    t1: 20,
    tamb: 25,
    pamb: 695.3856,
    pressure: 10,
    level: 73,
    rotameter: 30,
    method: 1,
    unit: 2,
};

function scan(spawn, plan) {
    return new Promise((resolve) => {
        const runner = StudyRun({ spawn, parallel: 3 });
        const started = Date.now();
        RangeScan({
            runner,
            onFinished: (result) => resolve({ result, ms: Date.now() - started }),
        }).start(Object.assign({ base }, plan));
    });
}

test("a scan whose engines do not end in time ends at its bound, incomplete", async () => {
    // Every run hangs: nothing is known when the time is up.
    const readings = Array.from({ length: 28 }, (_, i) => 3 + i);
    const hanging = answeringWorkers(terval, "rotametro", 3, 30, readings);
    const { result, ms } = await scan(hanging, { variable: "rotametro", timeLimitMs: 300 });
    assert.strictEqual(result.complete, false);
    assert.deepStrictEqual(result.values, []);
    assert.ok(ms >= 290 && ms < 3000, `${ms} ms`);
    // Its engines are stopped.
    assert.strictEqual(hanging.made.terminated, 3);
});

test("one point cut by the bound makes the scan incomplete, however the others ended", async () => {
    // Everything answers but the reading 30, which never ends: taking it for a failure would
    // be a guess.
    const { result } = await scan(answeringWorkers(terval, "rotametro", 3, 30, [30]), {
        variable: "rotametro",
        points: 10,
        refine: 3,
        timeLimitMs: 500,
    });
    assert.strictEqual(result.complete, false);
    assert.ok(!result.values.includes(30));
});

test("a search whose engines do not end in time ends at its bound, saying so", async () => {
    const hanging = patternWorkers(
        terval,
        () => false,
        () => true
    );
    const search = NearbyConditions({ spawn: hanging, parallel: 3 });
    const started = Date.now();
    const found = await search.start(base, 300);
    const ms = Date.now() - started;
    assert.ok(ms >= 290 && ms < 3000, `${ms} ms`);
    assert.ok(found.every((f) => f.scan.values.length === 0 && !f.scan.complete));
    assert.strictEqual(
        nearbyText(base, found),
        "Cambiando solo T1, la lectura del rotámetro o la presión, la búsqueda se " +
            "cortó por falta de tiempo antes de probar ningún valor."
    );
    assert.strictEqual(hanging.made.terminated, 3);
});

test("a run that never ends stops its side of the search there, whatever answers beyond", async () => {
    // The model answers up to the reading 16; the reading 20 never ends, so the search ends
    // at its bound, which leaves the other runs time enough on a loaded machine.
    const spawn = patternWorkers(
        terval,
        (f) => f[columns.rotametro] <= 16,
        (f) => f[columns.rotametro] === 20
    );
    const found = await NearbyConditions({ spawn, parallel: 4 }).start(base, 3000);
    const rotameter = found.find((f) => f.variable === "rotametro");
    assert.strictEqual(rotameter.scan.complete, false);
    assert.deepStrictEqual(sideFinding(base, rotameter, "below"), { kind: "cutShort", value: 21 });
    assert.deepStrictEqual(sideFinding(base, rotameter, "above"), {
        kind: "noValues",
        value: null,
    });
});

test("the search goes outwards from the run's own values, no further than the nearest answers", async () => {
    // T1 answers at 44.1 and from 46.5 up, the readings 25 and 29, the pressure from 9.5 psig.
    const own = Object.assign({}, base, { t1: 45, pressure: 5, rotameter: 27 });
    const answers = (f) =>
        f[columns.t1] === 44.1 ||
        f[columns.t1] >= 46.5 ||
        [25, 29].includes(f[columns.rotametro]) ||
        f[columns.presion] >= 9.5;
    const parallel = 3;
    const spawn = patternWorkers(terval, answers);
    const found = await NearbyConditions({ spawn, parallel }).start(own, 60000);
    const wanted = { t1: [44.1, 46.5], rotametro: [25, 29], presion: [null, 9.5] };
    for (const f of found) {
        assert.ok(f.scan.complete, f.variable);
        const scale = scaleValues(f.variable, own.unit);
        const ownValue = terval.core.variedValue(own, f.variable);
        ["below", "above"].forEach((side, i) => {
            const finding = sideFinding(own, f, side);
            assert.strictEqual(finding.value, wanted[f.variable][i], `${f.variable} ${side}`);
            // The values tried on this side: the nearest ones, with none left out, and at most
            // as many beyond the answer as there were engines at work.
            const values =
                side === "below"
                    ? scale.filter((v) => v < ownValue).reverse()
                    : scale.filter((v) => v > ownValue);
            const tried = f.scan.values.filter((v) =>
                side === "below" ? v < ownValue : v > ownValue
            );
            assert.deepStrictEqual(new Set(tried), new Set(values.slice(0, tried.length)));
            const needed =
                finding.kind === "answers" ? values.indexOf(finding.value) + 1 : values.length;
            assert.ok(
                tried.length >= needed && tried.length < needed + parallel,
                `${f.variable} ${side}: ${tried.length} tried, ${needed} needed`
            );
        });
    }
});

test("the search around a refused run: T1, the rotameter and the pressure, with the sentence", async () => {
    // A model that answers up to the rotameter reading 16 only, whatever T1 and the pressure.
    const spawn = answeringWorkers(terval, "rotametro", 3, 16);
    const nearby = NearbyConditions({ spawn, parallel: 4 });
    const found = await nearby.start(base, 60000);
    assert.deepStrictEqual(
        found.map((f) => f.variable),
        ["t1", "rotametro", "presion"]
    );
    assert.ok(found.every((f) => f.scan.complete));
    assert.strictEqual(
        nearbyText(base, found),
        "Con estas condiciones, cambiando un solo dato, el modelo responde, lo más " +
            "cerca de esta corrida, con la lectura del rotámetro en 16 por debajo. " +
            "Cambiando solo T1 o la presión, el modelo no responde en ningún valor de " +
            "su escala."
    );
    // No run asks for the trace, which costs more than the model in the page.
    assert.ok(spawn.made.messages.length > 0);
    assert.ok(spawn.made.messages.every((m) => m.trace === false));
    // The engines stay ready for the next refused run: made once.
    assert.strictEqual(nearby.workers, 4);
    await nearby.start(Object.assign({}, base, { rotameter: 28 }), 60000);
    assert.strictEqual(spawn.made.count, 4);
});

test("cancelling the search ends it at once, with nothing said", async () => {
    const nearby = NearbyConditions({
        spawn: patternWorkers(
            terval,
            () => false,
            () => true
        ),
        parallel: 2,
    });
    const found = nearby.start(base, 60000);
    setTimeout(() => nearby.cancel(), 50);
    const started = Date.now();
    const result = await found;
    assert.ok(Date.now() - started < 5000);
    assert.deepStrictEqual(result, []);
    assert.strictEqual(nearbyText(base, result), "");
    assert.strictEqual(nearby.running, false);
});
