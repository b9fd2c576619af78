// Runs kalvex.js, the engine for Node, in many run directories one after the other inside this
// one process, each run a fresh module as `node kalvex.js ARGS` started in that directory makes
// one: its own instance of the engine, the directory's real files, its own exit code, and the
// bytes it writes to standard output and standard error.
//
//     node --liftoff --no-wasm-tier-up --no-wasm-dynamic-tiering run-wasm.js KALVEX_JS RUNS_JSON OUT_JSONL
//
// RUNS_JSON holds [{ "dir", "args": [...], "stdout", "stderr" }, ...]: each run's standard
// output and error go to the files named. Each finished run appends a line
// { "run": i, "exitCode": n or null, "crash": text or null } to OUT_JSONL, so that a run that
// never ends can be told from those before it. With V8's baseline compiler only, no run starts
// on code optimised during earlier ones, as a short process of its own would not.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");
const { Writable } = require("stream");

const [kalvexJs, runsJson, outJsonl] = process.argv.slice(2).map((p) => path.resolve(p));
const runs = JSON.parse(fs.readFileSync(runsJson, "utf8"));

// The script is compiled once; each call of the function it becomes is a new module, since all
// of the module's state lives in the function's scope.
const engine = vm.compileFunction(
    fs.readFileSync(kalvexJs, "utf8"),
    ["process", "require", "module", "__filename", "__dirname", "console"],
    { filename: kalvexJs }
);

// Thrown by a run's process.exit(), which as the real one never returns to its caller.
class Exited {}

// The module's later steps run from promises: what escapes them, other than its exit, is the
// run's crash, as it would end a process of its own.
let current = null;
function crashed(error) {
    if (error instanceof Exited) return;
    if (!current) throw error;
    current.crash(error);
}
process.on("unhandledRejection", crashed);
process.on("uncaughtException", crashed);

function runOne(run) {
    current = null;
    return new Promise((resolve) => {
        const fds = { 1: fs.openSync(run.stdout, "w"), 2: fs.openSync(run.stderr, "w") };
        let ended = false;
        const end = (exitCode, crash) => {
            if (ended) return;
            ended = true;
            fs.closeSync(fds[1]);
            fs.closeSync(fds[2]);
            resolve({ exitCode, crash: crash ? String(crash.stack || crash) : null });
        };
        current = { crash: (reason) => end(null, reason) };

        // Its standard output and error are descriptors 1 and 2, written with fs.writeSync;
        // nothing more is written once it has exited. It closes them as it exits, which here
        // would close this process's own.
        const runFs = Object.assign(Object.create(fs), {
            closeSync(fd) {
                if (fd > 2) fs.closeSync(fd);
            },
            writeSync(fd, buffer, offset, length, position) {
                if (fd !== 1 && fd !== 2) return fs.writeSync(fd, buffer, offset, length, position);
                return ended ? length : fs.writeSync(fds[fd], buffer, offset, length);
            },
        });
        // The runtime's own messages (console.log and console.warn) go to the same files.
        const stream = (fd) =>
            new Writable({
                write(chunk, encoding, done) {
                    if (!ended) fs.writeSync(fds[fd], chunk);
                    done();
                },
            });
        const runConsole = new console.Console({ stdout: stream(1), stderr: stream(2) });

        // The process as the module sees it: its own arguments, exit and handlers; the working
        // directory is the real one, this run's.
        let exitCode = 0;
        const runProcess = {
            argv: [process.argv[0], kalvexJs, ...run.args],
            platform: process.platform,
            get stdin() {
                return process.stdin;
            },
            cwd: () => process.cwd(),
            chdir: (dir) => process.chdir(dir),
            binding: (name) => process.binding(name),
            on() {},
            get exitCode() {
                return exitCode;
            },
            set exitCode(code) {
                exitCode = code;
            },
            exit(code) {
                // The status the system reports, as the real exit gives it.
                end((code === undefined ? exitCode : code) & 0xff, null);
                throw new Exited();
            },
        };
        const runRequire = (name) => (name === "fs" ? runFs : require(name));

        process.chdir(run.dir);
        try {
            engine(
                runProcess,
                runRequire,
                { exports: {} },
                kalvexJs,
                path.dirname(kalvexJs),
                runConsole
            );
        } catch (e) {
            if (!(e instanceof Exited)) end(null, e);
        }
    });
}

async function main() {
    fs.writeFileSync(outJsonl, "");
    for (let i = 0; i < runs.length; i++) {
        const { exitCode, crash } = await runOne(runs[i]);
        fs.appendFileSync(outJsonl, JSON.stringify({ run: i, exitCode, crash }) + "\n");
    }
}

main();
