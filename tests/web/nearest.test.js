// The quick scans in the page's own code, with stand-in engine workers: bounded in time and
// never guessing, the three scans around a refused run, their runs without a trace. (The values
// a scan tries and the sentence are checked against the table both faces read, in
// test_rules.js.)
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const terval = require("./load")();
const { answeringWorkers } = require("./standin");
const { StudyRun } = terval.studyRun;
const { RangeScan } = terval.scan;
const { NearbyConditions, nearbyText } = terval.nearest;

const base = { t1: 20, tamb: 25, pamb: 695.3856, pressure: 10, level: 73, rotameter: 30,
               method: 1, unit: 2 };

function scan(spawn, plan) {
    return new Promise((resolve) => {
        const runner = StudyRun({ spawn, parallel: 3 });
        const started = Date.now();
        RangeScan({ runner, onFinished: (result) => resolve({ result, ms: Date.now() - started }) })
            .start(Object.assign({ base }, plan));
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

test("one point cut by the bound makes the scan incomplete, however the others ended",
     async () => {
    // Everything answers but the reading 30, which never ends: taking it for a failure would
    // be a guess.
    const { result } = await scan(answeringWorkers(terval, "rotametro", 3, 30, [30]),
                                  { variable: "rotametro", points: 10, refine: 3,
                                    timeLimitMs: 500 });
    assert.strictEqual(result.complete, false);
    assert.ok(!result.values.includes(30));
    const found = terval.nearest.conditionsNearby.map((variable) => ({ variable, scan: result }));
    assert.strictEqual(nearbyText(base, found), "");
});

test("the scans around a refused run: T1, the rotameter and the pressure, with the sentence",
     async () => {
    // A model that answers up to the rotameter reading 16 only, whatever T1 and the pressure.
    const spawn = answeringWorkers(terval, "rotametro", 3, 16);
    const nearby = NearbyConditions({ spawn, parallel: 2 });
    const found = await nearby.start(base, 60000);
    assert.deepStrictEqual(found.map((f) => f.variable), ["t1", "rotametro", "presion"]);
    assert.ok(found.every((f) => f.scan.complete));
    assert.strictEqual(nearbyText(base, found),
                       "Con estas condiciones, cambiando un solo dato, el modelo responde para " +
                       "lecturas del rotámetro de 3 a 16 (el valor más cercano: 16). Cambiando " +
                       "solo T1 o la presión, el modelo no responde en ningún valor de su escala.");
    // No scan asks for the trace, which costs more than the model in the page.
    assert.ok(spawn.made.messages.length > 0);
    assert.ok(spawn.made.messages.every((m) => m.trace === false));
    // The engines stay ready for the next refused run: two per scan, made once.
    assert.strictEqual(nearby.workers, 6);
    await nearby.start(Object.assign({}, base, { rotameter: 28 }), 60000);
    assert.strictEqual(spawn.made.count, 6);
});

test("cancelling the scans ends them at once, with nothing said", async () => {
    const readings = Array.from({ length: 28 }, (_, i) => 3 + i);
    const nearby = NearbyConditions({
        spawn: answeringWorkers(terval, "rotametro", 3, 30, readings), parallel: 2 });
    const found = nearby.start(base, 60000);
    setTimeout(() => nearby.cancel(), 50);
    const started = Date.now();
    const result = await found;
    assert.ok(Date.now() - started < 5000);
    assert.ok(result.every((f) => !f.scan.complete));
    assert.strictEqual(nearbyText(base, result), "");
    assert.strictEqual(nearby.running, false);
});
