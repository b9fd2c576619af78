// One run of the engine in the page: PASS.txt in, the outcome out, the page never blocked.
// The engine runs in a Web Worker made from the worker's source held in the page; a run that
// passes the time limit is stopped by ending that worker, and a new one takes its place. The
// engine's code is compiled once, here, and that one compiled module is handed to every worker
// (the page's own and each of a study's), which makes its instances from it.
(function (terval) {
    "use strict";

    // The desktop window's time limit for one run.
    let timeLimitMs = 20000;

    let source = null; // { workerUrl, wasm, compiled (a promise of the module), files }
    let worker = null;
    let ready = null; // a promise of the worker's first "ready"
    let pending = null;
    let nextId = 1;

    function startWorker() {
        worker = spawnWorker();
        ready = new Promise((resolve, reject) => {
            worker.onmessage = (event) => {
                const m = event.data;
                if (m.type === "ready") resolve();
                else if (m.type === "done" && pending && pending.id === m.id) finish(m);
            };
            worker.onerror = (event) => {
                event.preventDefault();
                if (pending) finish({ id: pending.id, exitCode: null, crashed: event.message });
                else reject(new Error(event.message));
            };
        });
        return ready;
    }

    function finish(m) {
        const p = pending;
        pending = null;
        clearTimeout(p.timer);
        p.resolve(terval.studyRun.outcomeOfDone(m, timeLimitMs, p.expected));
    }

    // Prepares the engine: workerSource, the worker's script, and wasm, the engine's module,
    // both as the page carries them (terval.unpack); files, the property tables by name
    // (Uint8Array). Resolves once the engine is compiled and the page's worker has it.
    async function prepare(workerSource, wasm, files) {
        const [script, code] = await Promise.all([
            terval.unpack(workerSource),
            terval.unpack(wasm),
        ]);
        const url = URL.createObjectURL(new Blob([script], { type: "text/javascript" }));
        source = { workerUrl: url, wasm: code, compiled: WebAssembly.compile(code), files };
        return startWorker();
    }

    // One run with this PASS.txt (text), written for `expected` (its eight values; the results
    // must echo them). Resolves with { outcome: "ok" | "failed" | "timedOut" | "crashed" |
    // "badResults" | "foreign", exitCode, engineMessage, trace, results, resultsBytes, ms }.
    function run(passText, expected) {
        if (pending) return Promise.reject(new Error("a run is already going on"));
        const id = nextId++;
        return ready.then(
            () =>
                new Promise((resolve) => {
                    pending = { id, resolve, expected };
                    pending.timer = setTimeout(() => {
                        const p = pending;
                        pending = null;
                        worker.terminate();
                        startWorker();
                        p.resolve({
                            outcome: "timedOut",
                            exitCode: null,
                            engineMessage: "",
                            trace: "",
                            resultsBytes: null,
                            timeLimitMs,
                        });
                    }, timeLimitMs);
                    const pass = new TextEncoder().encode(passText);
                    // Of the trace the page reads only how the condenser was solved.
                    worker.postMessage({
                        type: "run",
                        id,
                        find: terval.core.solutionLine(),
                        files: { "PASS.txt": pass },
                    });
                })
        );
    }

    // A worker of its own, already sent the engine, for runs made elsewhere (the study's points
    // in parallel): it answers "ready", then one "done" per "run".
    function spawnWorker() {
        if (!source) throw new Error("El programa de simulación todavía no está preparado.");
        const w = new Worker(source.workerUrl);
        const { wasm, files } = source;
        source.compiled.then(
            (module) => {
                try {
                    w.postMessage({ type: "init", module, files });
                } catch (error) {
                    // A browser that cannot hand a compiled module to a worker: the worker gets
                    // a copy of the engine's code and compiles it itself.
                    w.postMessage({ type: "init", wasm: wasm.slice(0), files });
                }
            },
            () => w.postMessage({ type: "init", wasm: wasm.slice(0), files })
        );
        return w;
    }

    // Another time limit (the tests stop a run with a short one).
    function setTimeLimit(milliseconds) {
        timeLimitMs = milliseconds;
    }

    terval.engine = {
        prepare,
        run,
        spawnWorker,
        setTimeLimit,
        get timeLimitMs() {
            return timeLimitMs;
        },
    };
})(globalThis.terval || (globalThis.terval = {}));
