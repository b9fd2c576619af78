// Runs of the native engine for the page's tests: one kalvex run per PASS.txt, each in a
// directory of its own that links the property tables, as the desktop's study runs them.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFile } = require("child_process");

const tables = ["bd.txt", "bd2.txt", "bd3.txt", "bd4.txt"];

// The directory with kalvex, terval-estudio and the tables, given by the build.
function appDir() {
    const dir = process.env.TERVAL_APP_DIR;
    if (!dir || !fs.existsSync(path.join(dir, "kalvex")))
        throw new Error("TERVAL_APP_DIR must name the directory that holds kalvex");
    return dir;
}

// One run: { exitCode, signal, stdout, resultsBytes (Buffer or null) }.
function runKalvex(passText) {
    const app = appDir();
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "terval-web-"));
    for (const t of tables) fs.symlinkSync(path.join(app, t), path.join(dir, t));
    fs.writeFileSync(path.join(dir, "PASS.txt"), passText);
    return new Promise((resolve) => {
        execFile(
            path.join(app, "kalvex"),
            [],
            { cwd: dir, maxBuffer: 1 << 28 },
            (error, stdout) => {
                const file = path.join(dir, "resultados.txt");
                const resultsBytes = fs.existsSync(file) ? fs.readFileSync(file) : null;
                fs.rmSync(dir, { recursive: true, force: true });
                resolve({
                    exitCode: error ? error.code : 0,
                    signal: error ? error.signal : null,
                    stdout,
                    resultsBytes,
                });
            }
        );
    });
}

// Many runs, a few at a time, in the order given.
async function runAll(passTexts, atOnce = 8) {
    const out = new Array(passTexts.length);
    let next = 0;
    async function worker() {
        while (next < passTexts.length) {
            const i = next++;
            out[i] = await runKalvex(passTexts[i]);
        }
    }
    await Promise.all(Array.from({ length: atOnce }, worker));
    return out;
}

// A native run as the page reports an engine worker's run.
function outcomeOf(terval, run) {
    const done = {
        exitCode: run.signal ? null : run.exitCode,
        stdout: run.stdout,
        results: run.resultsBytes,
    };
    if (run.signal) done.crashed = run.signal;
    return terval.studyRun.outcomeOfDone(done, 20000);
}

module.exports = { appDir, runKalvex, runAll, outcomeOf };
