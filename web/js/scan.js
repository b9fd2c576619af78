// A quick scan, as the desktop's: the values of one condition at which the model answers, the
// other conditions held at a base case. A first pass of evenly spaced values over the range,
// then a second pass between the lowest and the highest answering value and their failing
// neighbours, to find the ends closer; the points run in the engine workers of a study run,
// the whole scan within one time bound.
(function (terval) {
    "use strict";
    const ranges = terval.checks.ranges;
    const { asSent, variedValue } = terval.study;
    const fields = { t1: "t1", presion: "pressure", nivel: "level", rotametro: "rotameter" };

    // The finest difference between two values a scan tries, in the condition's unit: rotameter
    // readings and levels are whole numbers, as the dialog and the scroll bar give them.
    function grainOf(variable) {
        switch (variable) {
        case "t1": return 0.1;
        case "presion": return 0.5;
        default: return 1;
        }
    }

    // The whole range the checks accept for a condition, in its unit (T1 in the unit code
    // given): { from, to }. Bounds that the checks exclude (a pressure or a level of 0) are
    // replaced by the smallest value a scan tries: 1 psig, 1 cm.
    function inputRange(variable, unitCode) {
        const { shownTemperature } = terval.checks;
        switch (variable) {
        case "t1": {
            // Rounded inwards to the scan's grain, so that every value tried passes the T1 check.
            const lo = shownTemperature(ranges.t1Min, unitCode);
            const hi = shownTemperature(ranges.t1Max, unitCode);
            return { from: Math.ceil(lo * 10 - 1e-9) / 10, to: Math.floor(hi * 10 + 1e-9) / 10 };
        }
        case "presion": return { from: 1, to: ranges.pressureMax };
        case "nivel": return { from: 1, to: ranges.levelMax };
        default: return { from: ranges.rotameterMin, to: ranges.rotameterMax };
        }
    }

    // Rounds half away from zero, as C's round() does.
    function roundHalfAway(x) {
        return Math.sign(x) * Math.round(Math.abs(x));
    }

    // `count` values evenly spaced from `from` to `to`, both ends included, on the grain, inside
    // the range and without repeats.
    function spread(from, to, count, grain, range) {
        const values = [];
        for (let i = 0; i < count; i++) {
            const exact = count === 1 ? from : from + ((to - from) * i) / (count - 1);
            let v = roundHalfAway(exact / grain) * grain;
            v = asSent(Math.min(Math.max(v, range.from), range.to));
            if (!values.includes(v)) values.push(v);
        }
        return values;
    }

    // ---- The result: { values (ascending), answered (for each value), complete } --------

    // The lowest and the highest value that answered ({ from, to }); null when none did.
    // Values between them may still have failed: the model's answers can have holes.
    function answeringRange(result) {
        let range = null;
        result.values.forEach((v, i) => {
            if (!result.answered[i]) return;
            if (!range) range = { from: v, to: v };
            range.from = Math.min(range.from, v);
            range.to = Math.max(range.to, v);
        });
        return range;
    }

    // The answering value closest to `value` (the lower one of two equally close); null when
    // none answered.
    function nearestAnswering(result, value) {
        let nearest = null;
        result.values.forEach((v, i) => {
            if (!result.answered[i]) return;
            const distance = Math.abs(v - value);
            if (nearest === null || distance < Math.abs(nearest - value) ||
                (distance === Math.abs(nearest - value) && v < nearest))
                nearest = v;
        });
        return nearest;
    }

    // ---- The scan -------------------------------------------------------------------------

    // options: runner, a study run (terval.studyRun.StudyRun) whose workers the scan borrows;
    // onFinished(result) once per start, also when the time runs out or after cancel().
    function RangeScan(options) {
        let plan = null;
        let result = { values: [], answered: [], complete: false };
        let running = false, pass = 0, deadline = null, endsAt = 0;

        function finish(complete) {
            running = false;
            clearTimeout(deadline);
            result.complete = complete;
            if (options.onFinished) options.onFinished(result);
        }

        function startPass(values) {
            pass++;
            const inputs = values.map((v) => {
                const input = Object.assign({}, plan.base);
                input[fields[plan.variable]] = v;
                return input;
            });
            // No engine may outlast the scan.
            options.runner.start(inputs, { timeLimitMs: Math.max(1, endsAt - Date.now()),
                                           onPoint: null, onFinished: passFinished,
                                           trace: false });
        }

        function passFinished(points) {
            if (!running) return;
            // A point that did not end by itself (cut by the time bound) is not known: the scan
            // is incomplete, never guessed.
            let cut = false;
            for (const point of points) {
                const outcome = point.outcome || {};
                if (!point.finished || outcome.outcome === "timedOut" ||
                    outcome.outcome === "notStarted") {
                    cut = true;
                    continue;
                }
                result.values.push(variedValue(point.input, plan.variable));
                result.answered.push(outcome.outcome === "ok");
            }
            // Both lists in ascending order of the values.
            const order = result.values.map((v, i) => i)
                .sort((a, b) => result.values[a] - result.values[b]);
            result = { values: order.map((i) => result.values[i]),
                       answered: order.map((i) => result.answered[i]), complete: false };
            if (cut) return finish(false);
            if (pass > 1 || plan.refine === 0) return finish(true);
            // Second pass: between each end of what answered and the failing value next to it.
            const more = [];
            const grain = grainOf(plan.variable);
            const between = (inside, outside) => {
                if (outside < 0 || outside >= result.values.length) return;
                const a = result.values[outside], b = result.values[inside];
                for (const v of spread(a, b, plan.refine + 2, grain, plan.range))
                    if (v !== a && v !== b && !more.includes(v)) more.push(v);
            };
            const lo = result.answered.indexOf(true);
            if (lo >= 0) {
                const hi = result.answered.lastIndexOf(true);
                between(lo, lo - 1);
                between(hi, hi + 1);
            }
            if (more.length === 0) return finish(true);
            startPass(more);
        }

        // p: { base (the eight PASS.txt values), variable ("t1", "presion", "nivel",
        // "rotametro"), range ({ from, to }; the whole input range when not given), points (16:
        // evenly spaced values of the first pass, at least 3), refine (7: values tried between
        // each end found and its neighbour), timeLimitMs (5000, for the whole scan) }.
        function start(p) {
            cancel();
            plan = Object.assign({ points: 16, refine: 7, timeLimitMs: 5000 }, p);
            plan.points = Math.max(3, plan.points);
            plan.refine = Math.max(0, plan.refine);
            if (!plan.range) plan.range = inputRange(plan.variable, plan.base.unit);
            result = { values: [], answered: [], complete: false };
            running = true;
            pass = 0;
            const limit = Math.max(1, plan.timeLimitMs);
            endsAt = Date.now() + limit;
            deadline = setTimeout(() => {
                if (running) options.runner.cancel(); // its end ends the scan, incomplete
            }, limit);
            startPass(spread(plan.range.from, plan.range.to, plan.points, grainOf(plan.variable),
                             plan.range));
        }

        function cancel() {
            if (running) options.runner.cancel();
        }

        return { start, cancel,
                 get running() { return running; },
                 get plan() { return plan; },
                 get result() { return result; } };
    }

    terval.scan = { grainOf, inputRange, spread, answeringRange, nearestAnswering, RangeScan };
})(globalThis.terval || (globalThis.terval = {}));
