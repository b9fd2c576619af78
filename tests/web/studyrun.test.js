// The study's points in parallel workers: with stand-in workers that run the native engine, or
// never answer, or fail.
"use strict";
const { designPoint: base } = require("./standin");
const test = require("node:test");
const assert = require("node:assert");
const { runKalvex, outcomeOf } = require("./native");
// The page's scripts with the rules core, started before the first test.
let terval, StudyRun;
test.before(async () => {
    terval = await require("./load")();
    ({ StudyRun } = terval.studyRun);
});

// A stand-in for the page's engine worker, speaking its protocol. behaviour(pass) resolves with
// the "done" message's fields, or never.
function fakeWorkers(behaviour) {
    const made = { count: 0, running: 0, most: 0, terminated: 0 };
    made.spawn = () => {
        made.count++;
        const w = { alive: true };
        w.postMessage = (m) => {
            if (m.type === "init") return;
            made.running++;
            made.most = Math.max(made.most, made.running);
            const pass = Buffer.from(m.files["PASS.txt"]).toString("latin1");
            Promise.resolve(behaviour(pass)).then((fields) => {
                made.running--;
                if (w.alive && fields)
                    w.onmessage({ data: Object.assign({ type: "done", id: m.id }, fields) });
            });
        };
        w.terminate = () => {
            if (w.alive) made.terminated++;
            w.alive = false;
        };
        setTimeout(() => w.alive && w.onmessage({ data: { type: "ready" } }), 1);
        return w;
    };
    return made;
}

const native = async (pass) => {
    const r = await runKalvex(pass);
    return { exitCode: r.exitCode, stdout: r.stdout, stderr: "", results: r.resultsBytes, ms: 1 };
};
const never = () => new Promise(() => {});
// An answer at once, the design point's, whatever the load on the machine.
let designPoint = null;
const instant = async (pass) => {
    designPoint = designPoint || (await native(pass));
    return designPoint;
};
const inputs = (t1s, rotameter = base.rotameter) =>
    t1s.map((t1) => Object.assign({}, base, { t1, rotameter }));

function study(workers, options) {
    return new Promise((resolve) => {
        const seen = [];
        const run = StudyRun(
            Object.assign(
                {
                    spawn: workers.spawn,
                    parallel: 3,
                    onPoint: (i) => seen.push(i),
                    onFinished: (points) => resolve({ run, points, seen }),
                },
                options
            )
        );
        run.start(options.inputs);
    });
}

test("every point runs once, at most `parallel` at once, each with its own PASS.txt", async () => {
    const workers = fakeWorkers(native);
    // At the rotameter's top the coldest water has no answer.
    const t1s = [25, 40, 55, 70, 20];
    const { points, seen } = await study(workers, { inputs: inputs(t1s, 30) });
    assert.deepStrictEqual(seen.slice().sort(), [0, 1, 2, 3, 4]);
    assert.strictEqual(workers.most, 3);
    assert.strictEqual(workers.count, 3);
    for (let i = 0; i < t1s.length; i++) {
        const pass = terval.core.passFileContents(points[i].input);
        const expected = outcomeOf(terval, await runKalvex(pass));
        assert.strictEqual(points[i].outcome.outcome, expected.outcome);
        assert.deepStrictEqual(points[i].outcome.results, expected.results);
    }
    assert.strictEqual(
        terval.core.pointState(terval.studyRun.plainPoint(points[4])),
        "sin solución física"
    );
});

test(
    "a study that ends ends its workers, unless they are kept; a study started as one ends " +
        "goes on with them",
    async () => {
        const workers = fakeWorkers(native);
        let studies = 0;
        await new Promise((resolve) => {
            const run = StudyRun({
                spawn: workers.spawn,
                parallel: 2,
                onFinished: () => {
                    if (++studies === 2) return resolve();
                    run.start(inputs([40, 55]));
                },
            });
            run.start(inputs([25, 40, 55]));
        });
        assert.strictEqual(workers.count, 2);
        assert.strictEqual(workers.terminated, 2);

        const kept = fakeWorkers(native);
        const { run } = await study(kept, { inputs: inputs([25, 40]), parallel: 2, keep: true });
        assert.strictEqual(kept.terminated, 0);
        assert.strictEqual(run.workers, 2);
        run.close();
        assert.strictEqual(kept.terminated, 2);
    }
);

test("cancel keeps the finished points and stops the running workers at once", async () => {
    let answered = 0;
    const workers = fakeWorkers((pass) => (answered++ < 2 ? native(pass) : never()));
    let run;
    const finished = new Promise((resolve) => {
        run = StudyRun({
            spawn: workers.spawn,
            parallel: 2,
            onFinished: resolve,
            onPoint: () => run.finishedCount === 2 && setTimeout(() => run.cancel(), 20),
        });
    });
    run.start(inputs([25, 40, 55, 60, 65]));
    const points = await finished;
    assert.deepStrictEqual(
        points.map((p) => terval.core.pointState(terval.studyRun.plainPoint(p))),
        ["ok", "ok", "cancelado", "cancelado", "cancelado"]
    );
    assert.ok(points[0].outcome.results.t2 > 25);
    assert.strictEqual(run.running, false);
    assert.strictEqual(workers.terminated, 2);
});

test("a run past the time limit is stopped; its worker is replaced and the study goes on", async () => {
    await instant(terval.core.passFileContents(base));
    const workers = fakeWorkers((pass) => (pass.includes(" 40 ") ? never() : instant(pass)));
    const { points } = await study(workers, {
        inputs: inputs([25, 40, 25]),
        parallel: 1,
        timeLimitMs: 300,
    });
    assert.deepStrictEqual(
        points.map((p) => terval.core.pointState(terval.studyRun.plainPoint(p))),
        ["ok", "tiempo agotado", "ok"]
    );
    assert.strictEqual(workers.count, 2);
});

test("results that do not echo a point's inputs are not taken as its results", async () => {
    await instant(terval.core.passFileContents(base));
    const { points } = await study(fakeWorkers(instant), { inputs: inputs([25, 40]) });
    assert.deepStrictEqual(
        points.map((p) => terval.core.pointState(terval.studyRun.plainPoint(p))),
        ["ok", "resultados de otros datos"]
    );
});

test("an engine that traps ends its point abnormally; one that cannot start ends them all", async () => {
    const trapping = fakeWorkers((pass) =>
        pass.includes(" 40 ") ? { crashed: "unreachable" } : native(pass)
    );
    let r = await study(trapping, { inputs: inputs([25, 40]) });
    assert.deepStrictEqual(
        r.points.map((p) => terval.core.pointState(terval.studyRun.plainPoint(p))),
        ["ok", "terminó de forma anormal"]
    );

    const dead = {
        spawn: () => {
            const w = { postMessage() {}, terminate() {} };
            setTimeout(() => w.onerror({ message: "no WebAssembly" }), 1);
            return w;
        },
    };
    r = await study(dead, { inputs: inputs([25, 40, 55]) });
    assert.deepStrictEqual(
        r.points.map((p) => terval.core.pointState(terval.studyRun.plainPoint(p))),
        ["no se pudo iniciar", "no se pudo iniciar", "no se pudo iniciar"]
    );
});

// A worker's end as the core reads it: the results taken with how the condenser was solved, the
// line of a direct solution looked for in what the engine wrote.
test("a worker's end: the results, and the condenser solved directly or by its loops", () => {
    const fs = require("fs");
    const path = require("path");
    const results = fs.readFileSync(
        path.join(__dirname, "..", "desktop", "fixtures", "resultados.txt")
    );
    const line = terval.core.solutionLine();
    const direct = terval.studyRun.outcomeOfDone(
        { exitCode: 0, stdout: "T2= 33\n" + line + "1", stderr: "", results },
        20000
    );
    assert.strictEqual(direct.outcome, "ok");
    assert.strictEqual(direct.results.solution, "directa");
    assert.strictEqual(direct.results.t2, 33.59);
    const loops = terval.studyRun.outcomeOfDone(
        { exitCode: 0, stdout: "", stderr: "", results },
        20000
    );
    assert.strictEqual(loops.results.solution, "iterativa");
    const crashed = terval.studyRun.outcomeOfDone(
        { exitCode: null, crashed: "trap", stdout: "", stderr: "RuntimeError", results: null },
        20000
    );
    assert.strictEqual(terval.core.outcomeReason(crashed), "terminó de forma anormal");
});
