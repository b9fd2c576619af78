// The points of a study run in parallel engine workers, as many at once as the browser has
// cores; each run is a fresh instance of the engine inside its worker (the worker's protocol is
// the page's single run's: "init" once, then "run" per PASS.txt, answered by "done"). A run
// that passes the time limit is stopped by ending its worker, which a new one replaces;
// cancelling ends the running workers at once and keeps the points that have finished. When a
// study ends (or is cancelled) its workers are ended too, each holding an engine's memory,
// unless they are kept for the next runs (keep).
(function (terval) {
    "use strict";

    // How one engine run ended, from its worker's "done" message, as the rules core says it
    // (outcomeOf): { outcome, exitCode, engineMessage, timeLimitMs, results (with their
    // solution) and solution when "ok" }, with the worker's trace, resultsBytes, ms and phases
    // beside them. `expected`, the eight values sent, when given: results that do not echo
    // them are "foreign".
    function outcomeOfDone(m, timeLimitMs, expected) {
        const trace = m.stdout || "";
        const results = m.results ? new TextDecoder("windows-1252").decode(m.results) : null;
        const outcome = terval.core.outcomeOf(
            {
                crashed: m.crashed !== undefined,
                exitCode: m.exitCode,
                engineMessage: m.stderr || "",
                timeLimitMs,
                results,
                direct: terval.core.solvedDirectly(trace),
            },
            expected || null
        );
        return Object.assign(outcome, {
            trace,
            resultsBytes: m.results || null,
            ms: m.ms,
            phases: m.phases,
        });
    }

    // A point as the rules core reads it: its input, whether it finished and how it ended,
    // without the worker's bytes and trace.
    function plainPoint(p) {
        const o = p.outcome;
        return {
            input: p.input,
            finished: p.finished,
            outcome: o && {
                outcome: o.outcome,
                exitCode: o.exitCode,
                engineMessage: o.engineMessage,
                timeLimitMs: o.timeLimitMs,
                results: o.results || null,
            },
        };
    }

    // options: spawn() makes a worker already sent its "init"; parallel, how many at once;
    // timeLimitMs; onPoint(index, point) as each point ends; onFinished(points) once, also
    // after cancel(). A point: { input, finished, outcome } (outcome null until it ends).
    // start() may give other timeLimitMs, onPoint and onFinished for its points alone, so that
    // one set of workers serves several kinds of runs in turn, and trace: false for runs whose
    // trace is not wanted (their outcomes then do not tell how the condenser was solved).
    // keep: true leaves the workers ready after a study, for the next one; otherwise a study
    // started from onFinished goes on with them and they are ended once none is running.
    function StudyRun(options) {
        const parallel = Math.max(1, options.parallel || 1);
        let timeLimitMs = options.timeLimitMs || 20000;
        let onPoint = options.onPoint,
            onFinished = options.onFinished,
            trace = true;
        const now = () => (typeof performance !== "undefined" ? performance : Date).now();
        let slots = [];
        let points = [];
        let next = 0,
            finishedCount = 0,
            running = false,
            nextId = 1;
        let broken = ""; // why a worker could not be prepared
        // Figures for the benchmark: when each worker was ready, how long each run took.
        const stats = { started: 0, workerReady: [], runMs: [], ended: 0 };

        function newSlot() {
            const slot = {
                worker: null,
                ready: false,
                index: -1,
                id: 0,
                timer: null,
                spawnedAt: now(),
            };
            try {
                slot.worker = options.spawn();
            } catch (error) {
                broken = error.message;
                return null;
            }
            slot.worker.onmessage = (event) => message(slot, event.data);
            slot.worker.onerror = (event) => {
                if (event && event.preventDefault) event.preventDefault();
                failed(slot, String((event && event.message) || "error"));
            };
            return slot;
        }

        function message(slot, m) {
            if (!slots.includes(slot)) return;
            if (m.type === "ready") {
                slot.ready = true;
                stats.workerReady.push(now() - slot.spawnedAt);
                dispatch();
            } else if (m.type === "done" && slot.index >= 0 && m.id === slot.id) {
                if (m.ms !== undefined) stats.runMs.push(m.ms);
                end(slot, outcomeOfDone(m, timeLimitMs, points[slot.index].input));
            }
        }

        // A worker that fails: its point ended abnormally and the worker is replaced; one that
        // fails before it is ready means the engine cannot be prepared in this browser.
        function failed(slot, text) {
            if (!slots.includes(slot)) return;
            const index = slot.index;
            if (!slot.ready) broken = text;
            replace(slot);
            if (index >= 0)
                record(index, {
                    outcome: "crashed",
                    exitCode: null,
                    engineMessage: text,
                    timeLimitMs,
                });
            dispatch();
        }

        function replace(slot) {
            clearTimeout(slot.timer);
            slot.worker.terminate();
            slots = slots.filter((s) => s !== slot);
        }

        function record(index, outcome) {
            points[index].finished = true;
            points[index].outcome = outcome;
            finishedCount++;
            if (onPoint) onPoint(index, points[index]);
        }

        function end(slot, outcome) {
            const index = slot.index;
            clearTimeout(slot.timer);
            slot.index = -1;
            record(index, outcome);
            dispatch();
        }

        function dispatch() {
            if (!running) return;
            const wanted = Math.min(parallel, points.length - finishedCount);
            while (!broken && slots.length < wanted) {
                const slot = newSlot();
                if (slot) slots.push(slot);
            }
            if (broken && slots.length === 0)
                while (next < points.length)
                    record(next++, {
                        outcome: "notStarted",
                        exitCode: null,
                        engineMessage: broken,
                        timeLimitMs,
                    });
            for (const slot of slots) {
                if (!running || next >= points.length) break;
                if (!slot.ready || slot.index >= 0) continue;
                const index = next++;
                slot.index = index;
                slot.id = nextId++;
                slot.timer = setTimeout(() => {
                    // The engine did not end in time: its worker is stopped, a new one follows.
                    replace(slot);
                    record(index, {
                        outcome: "timedOut",
                        exitCode: null,
                        engineMessage: "",
                        timeLimitMs,
                    });
                    dispatch();
                }, timeLimitMs);
                const pass = terval.core.passFileContents(points[index].input);
                // Of a point's trace only how the condenser was solved is read.
                slot.worker.postMessage({
                    type: "run",
                    id: slot.id,
                    trace,
                    find: terval.core.solutionLine(),
                    files: { "PASS.txt": new TextEncoder().encode(pass) },
                });
            }
            if (running && finishedCount === points.length) {
                running = false;
                stats.ended = now();
                if (onFinished) onFinished(points);
                closeIdle();
            }
        }

        // Starts a study of these inputs (the eight PASS.txt values of each point); `over` may
        // give this study's own timeLimitMs, onPoint, onFinished and trace.
        function start(inputs, over) {
            cancel();
            over = over || {};
            timeLimitMs = over.timeLimitMs || options.timeLimitMs || 20000;
            onPoint = "onPoint" in over ? over.onPoint : options.onPoint;
            onFinished = "onFinished" in over ? over.onFinished : options.onFinished;
            trace = over.trace !== false;
            points = inputs.map((input) => ({ input, finished: false, outcome: null }));
            next = 0;
            finishedCount = 0;
            running = true;
            broken = "";
            stats.started = now();
            stats.workerReady = [];
            stats.runMs = [];
            dispatch();
        }

        // Adds points to a study under way (also from its onPoint), run after those already
        // given, with another time limit for the runs started from now on when given; nothing
        // once the study has ended.
        function add(inputs, newTimeLimitMs) {
            if (!running) return;
            if (newTimeLimitMs) timeLimitMs = newTimeLimitMs;
            for (const input of inputs) points.push({ input, finished: false, outcome: null });
            dispatch();
        }

        // Stops the running engines at once; the points finished so far keep their results.
        function cancel() {
            if (!running) return;
            running = false;
            for (const slot of slots.filter((s) => s.index >= 0)) replace(slot);
            for (const p of points)
                if (!p.finished) p.outcome = { outcome: "cancelled", exitCode: null };
            next = points.length;
            stats.ended = now();
            if (onFinished) onFinished(points);
            closeIdle();
        }

        function closeIdle() {
            if (!running && !options.keep) for (const slot of slots.slice()) replace(slot);
        }

        // Ends every worker (the page closes, or the engine's source changes).
        function close() {
            cancel();
            for (const slot of slots.slice()) replace(slot);
        }

        return {
            start,
            add,
            cancel,
            close,
            stats,
            get points() {
                return points;
            },
            get running() {
                return running;
            },
            get finishedCount() {
                return finishedCount;
            },
            get workers() {
                return slots.length;
            },
        };
    }

    terval.studyRun = { StudyRun, outcomeOfDone, plainPoint };
})(globalThis.terval || (globalThis.terval = {}));
