// The engine's worker: each run gets a fresh instance of the engine (its own memory and files),
// made from the module compiled once, so that nothing of one run reaches the next. The page
// never waits on it; it stops the whole worker at the time limit.
//
// Messages in: { type: "init", module: WebAssembly.Module (the page's one compiled engine) or
// wasm: ArrayBuffer (to compile here), files: { name: Uint8Array } } once, then
// { type: "run", id, files: { name: Uint8Array } (PASS.txt), trace (false: not wanted), find
// (a text: of the trace only whether it holds this text is wanted) }. Out:
// { type: "ready" }, and per run { type: "done", id, exitCode, stdout, stderr, results
// (Uint8Array or null), ms }.
/* global crearKalvex */
"use strict";

let compiled = null;
let tables = {};

function runEngine(id, files, trace, find) {
    const started = performance.now();
    const stdout = [],
        stderr = [];
    let exitCode = null;
    // Where a run's time goes, for the benchmark: making the instance, writing its files, the
    // engine itself (and how many files it opened), reading the results.
    const phases = {};
    let mark = started;
    const phase = (name) => {
        const now = performance.now();
        phases[name] = now - mark;
        mark = now;
    };
    crearKalvex({
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance));
            return {};
        },
        print: (line) => stdout.push(line),
        printErr: (line) => stderr.push(line),
        onExit: (code) => {
            exitCode = code;
        },
    }).then(
        (engine) => {
            phase("instance");
            // The run directory: the property tables and PASS.txt, as beside kalvex.
            for (const [name, bytes] of Object.entries(tables)) engine.FS.writeFile(name, bytes);
            for (const [name, bytes] of Object.entries(files)) engine.FS.writeFile(name, bytes);
            phase("files");
            let opens = 0;
            const open = engine.FS.open;
            engine.FS.open = function () {
                opens++;
                return open.apply(this, arguments);
            };
            let returned;
            try {
                // Without its trace (kalvex --sin-traza) where none of it, or only the line of a
                // condenser solved directly, is read: that line is all the engine then writes, and
                // standard output is no more than it.
                returned = engine.callMain(!trace || find ? ["--sin-traza"] : []);
            } catch (error) {
                // A trap of the engine's code, not an exit: the run ended abnormally.
                postMessage({
                    type: "done",
                    id,
                    exitCode: null,
                    crashed: String(error),
                    stdout: stdout.join("\n"),
                    stderr: stderr.join("\n"),
                    results: null,
                    ms: performance.now() - started,
                });
                return;
            }
            if (exitCode === null) exitCode = returned;
            phase("engine");
            phases.opens = opens;
            let results = null;
            try {
                results = engine.FS.readFile("resultados.txt");
            } catch (e) {
                results = null; // no results file: the exit code says why
            }
            phase("results");
            postMessage({
                type: "done",
                id,
                exitCode,
                stdout: stdout.join("\n"),
                stderr: stderr.join("\n"),
                results,
                phases,
                ms: performance.now() - started,
            });
        },
        (error) => {
            postMessage({
                type: "done",
                id,
                exitCode: null,
                crashed: String(error),
                stdout: "",
                stderr: String(error),
                results: null,
                ms: performance.now() - started,
            });
        }
    );
}

onmessage = (event) => {
    const m = event.data;
    if (m.type === "init") {
        tables = m.files;
        const made = m.module ? Promise.resolve(m.module) : WebAssembly.compile(m.wasm);
        made.then((module) => {
            compiled = module;
            postMessage({ type: "ready" });
        });
    } else if (m.type === "run") {
        runEngine(m.id, m.files, m.trace !== false, typeof m.find === "string" ? m.find : "");
    }
};
