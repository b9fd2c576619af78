// A quick scan, as the desktop's: the values of one condition at which the model answers, the
// other conditions held at a base case. The rules core plans it (terval.core.scanStart and
// scanPassEnded: which values each pass tries, until every value of the condition's scale is
// known) and says what it found (scanText); here its passes run in the engine workers of a
// study run, the whole scan within the plan's time bound.
(function (terval) {
    "use strict";

    // options: runner, a study run (terval.studyRun.StudyRun) whose workers the scan borrows;
    // onFinished(result) once per start, also when the time runs out or after cancel().
    function RangeScan(options) {
        // The scan under way, as the core last gave it back.
        let scan = null;
        let result = { values: [], answered: [], scaleSize: 0, complete: false };
        let running = false,
            deadline = null,
            endsAt = 0;

        function finish() {
            running = false;
            clearTimeout(deadline);
            result = scan.result;
            if (options.onFinished) options.onFinished(result);
        }

        function startPass() {
            // No engine may outlast the scan: its own bound stops them all. A point's limit is a
            // little later, so that no point is timed out (and its worker replaced by a new one)
            // just before that bound, whichever of two timers due together fires first.
            options.runner.start(scan.inputs, {
                timeLimitMs: Math.max(1, endsAt - Date.now()) + 50,
                onPoint: null,
                onFinished: passFinished,
                trace: false,
            });
        }

        function passFinished(points) {
            if (!running) return;
            scan = terval.core.scanPassEnded(scan, points);
            result = scan.result;
            if (scan.ended) return finish();
            startPass();
        }

        // p: { base (the eight PASS.txt values), variable ("t1", "presion", "nivel",
        // "rotametro"), and optionally range ({ from, to }), points (of the first pass) and
        // timeLimitMs (for the whole scan) }: the core's plan (core/scan.h).
        function start(p) {
            cancel();
            scan = terval.core.scanStart(p);
            result = Object.assign({}, scan.result, { complete: false });
            running = true;
            endsAt = Date.now() + scan.timeLimitMs;
            deadline = setTimeout(() => {
                if (running) options.runner.cancel(); // its end ends the scan, incomplete
            }, scan.timeLimitMs);
            if (scan.ended) {
                setTimeout(finish, 0);
                return;
            }
            startPass();
        }

        function cancel() {
            if (running) options.runner.cancel();
        }

        return {
            start,
            cancel,
            get running() {
                return running;
            },
            get plan() {
                return scan ? scan.plan : null;
            },
            get result() {
                return result;
            },
        };
    }

    terval.scan = { RangeScan };
})(globalThis.terval || (globalThis.terval = {}));
