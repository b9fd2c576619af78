// Where the model answers near a run it did not answer, as the desktop window says it: the rules
// core searches T1, the rotameter reading and the pressure around the refused run
// (terval.core.nearbyStart, nearbyPointEnded, nearbyFinish: which values to run, from the run's
// own outwards) and says what the runs showed (nearbyText); here its runs go to a set of engine
// workers, within the search's time bound.
(function (terval) {
    "use strict";

    // options: spawn() makes an engine worker; parallel, how many engines run at once. The
    // workers stay ready for the next refused run.
    function NearbyConditions(options) {
        const parallel = Math.max(1, options.parallel || 1);
        let runner = null;
        let running = false,
            pending = null,
            base = null;
        // The number of the core's search under way; whether it was cancelled.
        let search = null,
            cancelled = false,
            deadline = null,
            endsAt = 0;

        function onPoint(index, point) {
            if (!running || cancelled) return;
            // The engines kept busy while values are wanted; the study ends once none is.
            const more = terval.core.nearbyPointEnded(search, index, point, parallel).inputs;
            if (more.length) runner.add(more, Math.max(1, endsAt - Date.now()));
        }

        function finish() {
            if (!running) return;
            running = false;
            clearTimeout(deadline);
            const found = terval.core.nearbyFinish(search);
            const resolve = pending;
            pending = null;
            resolve(cancelled ? [] : found);
        }

        // Searches around `input` (the eight PASS.txt values of the refused run) within
        // timeLimitMs in all (the core's bound when not given); resolves with what was tried,
        // [{ variable, scan: { values, answered, complete } }] for T1, the rotameter reading and
        // the pressure; with nothing ([]) after cancel().
        function start(input, timeLimitMs = null) {
            cancel();
            base = input;
            if (!runner)
                runner = terval.studyRun.StudyRun({ spawn: options.spawn, keep: true, parallel });
            const started = terval.core.nearbyStart(input, timeLimitMs, parallel);
            search = started.search;
            cancelled = false;
            return new Promise((resolve) => {
                pending = resolve;
                running = true;
                const limit = started.timeLimitMs;
                endsAt = Date.now() + limit;
                deadline = setTimeout(() => runner.cancel(), limit); // its end ends the search
                runner.start(started.inputs, {
                    timeLimitMs: limit,
                    onPoint,
                    onFinished: finish,
                    trace: false,
                });
            });
        }

        function cancel() {
            if (!running) return;
            cancelled = true;
            runner.cancel();
        }

        return {
            start,
            cancel,
            get running() {
                return running;
            },
            get base() {
                return base;
            },
            get workers() {
                return runner ? runner.workers : 0;
            },
        };
    }

    terval.nearest = { NearbyConditions };
})(globalThis.terval || (globalThis.terval = {}));
