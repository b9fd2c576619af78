// A quick scan, as the desktop's: the values of one condition at which the model answers, the
// other conditions held at a base case, every value of the condition's scale at its resolution
// tried unless the time runs out first (ends, holes and islands found to the resolution); the
// points run in the engine workers of a study run, the whole scan within one time bound.
(function (terval) {
    "use strict";
    const { asSent } = terval.core;
    const { shownNumber } = terval.core;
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
        const { shownTemperature } = terval.core;
        const ranges = terval.core.ranges();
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

    // The values of a scan's scale in a range, ascending: the multiples of the grain inside it
    // (counted as integers, so that none drifts).
    function scanScale(range, grain) {
        const values = [];
        const from = Math.round(Math.ceil(range.from / grain - 1e-9));
        const to = Math.round(Math.floor(range.to / grain + 1e-9));
        for (let i = from; i <= to; i++) values.push(asSent(i * grain));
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

    // The stretches of values tried one after another that all answered ([{ from, to }],
    // ascending): once the scan is complete, the model's islands of answers.
    function answeringStretches(result) {
        const stretches = [];
        result.values.forEach((v, i) => {
            if (!result.answered[i]) return;
            if (i > 0 && result.answered[i - 1]) stretches[stretches.length - 1].to = v;
            else stretches.push({ from: v, to: v });
        });
        return stretches;
    }

    // The sentence of the study's range line, as the desktop says it; "" when nothing was tried.
    function scanText(result, point) {
        if (result.values.length === 0) return "";
        const n = (v) => shownNumber(v, point);
        const stretches = answeringStretches(result);
        const each = stretches.map((r) => r.from === r.to ? "en " + n(r.from)
                                                          : "de " + n(r.from) + " a " + n(r.to));
        // More than a few stretches: their span and the widest of them.
        const listed = 4;
        let where;
        if (each.length <= 1) where = each.length ? each[0] : "";
        else if (each.length <= listed) where = each.slice(0, -1).join(", ") + " y " + each[each.length - 1];
        else {
            let widest = 0;
            stretches.forEach((r, i) => {
                if (r.to - r.from > stretches[widest].to - stretches[widest].from) widest = i;
            });
            where = "entre " + n(stretches[0].from) + " y " + n(stretches[stretches.length - 1].to) +
                    ", el mayor " + each[widest];
        }
        if (result.complete) {
            if (stretches.length === 0)
                return "Con este caso base el modelo no responde en ningún valor de la variable " +
                       "(se probaron los " + result.scaleSize + " de su escala).";
            if (stretches.length === 1) return "El modelo responde con este caso base " + where + ".";
            return "El modelo responde con este caso base en " + stretches.length +
                   " tramos separados: " + where + "; entre ellos no responde.";
        }
        const tried = "se probaron " + result.values.length + " de los " + result.scaleSize +
                      " valores de su escala";
        if (stretches.length === 0)
            return "La búsqueda se cortó por falta de tiempo (" + tried +
                   ") y en ninguno respondió el modelo.";
        return "Entre los valores probados, el modelo responde con este caso base " + where +
               "; la búsqueda se cortó por falta de tiempo (" + tried +
               "): puede haber huecos o tramos sin ver.";
    }

    // ---- The scan -------------------------------------------------------------------------

    // options: runner, a study run (terval.studyRun.StudyRun) whose workers the scan borrows;
    // onFinished(result) once per start, also when the time runs out or after cancel().
    function RangeScan(options) {
        let plan = null;
        let result = { values: [], answered: [], scaleSize: 0, complete: false };
        let running = false, deadline = null, endsAt = 0;
        // The values the scan may try, and for each: not tried (-1), refused (0), answered (1);
        // the scale's index of each point of the pass under way.
        let scale = [], state = [], pending = [];

        function finish(complete) {
            running = false;
            clearTimeout(deadline);
            pending = [];
            result.complete = complete;
            if (options.onFinished) options.onFinished(result);
        }

        function startPass(indices) {
            pending = indices;
            const inputs = indices.map((index) => {
                const input = Object.assign({}, plan.base);
                input[fields[plan.variable]] = scale[index];
                return input;
            });
            // No engine may outlast the scan: its own bound stops them all. A point's limit is a
            // little later, so that no point is timed out (and its worker replaced by a new one)
            // just before that bound, whichever of two timers due together fires first.
            options.runner.start(inputs, { timeLimitMs: Math.max(1, endsAt - Date.now()) + 50,
                                           onPoint: null, onFinished: passFinished,
                                           trace: false });
        }

        function passFinished(points) {
            if (!running) return;
            // A point that did not end by itself (cut by the time bound) is not known: the scan
            // is incomplete, never guessed.
            let cut = false;
            points.forEach((point, i) => {
                const outcome = point.outcome || {};
                if (i >= pending.length) return;
                if (!point.finished || (outcome.outcome !== "ok" && outcome.outcome !== "failed")) {
                    cut = true;
                    return;
                }
                state[pending[i]] = outcome.outcome === "ok" ? 1 : 0;
            });
            pending = [];
            const tried = [];
            result = { values: [], answered: [], scaleSize: scale.length, complete: false };
            state.forEach((s, i) => {
                if (s < 0) return;
                tried.push(i);
                result.values.push(scale[i]);
                result.answered.push(s === 1);
            });
            if (cut) return finish(false);
            // Halve every interval between an answer and a refusal first; then every other one
            // that still holds values not tried.
            const across = [], within = [];
            for (let k = 1; k < tried.length; k++) {
                const a = tried[k - 1], b = tried[k];
                if (b - a > 1) (state[a] !== state[b] ? across : within).push(Math.trunc((a + b) / 2));
            }
            const next = across.length ? across : within;
            if (next.length === 0) return finish(tried.length === scale.length);
            startPass(next);
        }

        // p: { base (the eight PASS.txt values), variable ("t1", "presion", "nivel",
        // "rotametro"), range ({ from, to }; the whole input range when not given), points (16:
        // evenly spaced values of the first pass, at least 3), timeLimitMs (5000, for the whole
        // scan) }. Every value of the scale is tried unless the time runs out first: the first
        // pass, then passes that halve every interval between an answer and a refusal, and once
        // there is none, every other interval that holds values not tried.
        function start(p) {
            cancel();
            plan = Object.assign({ points: 16, timeLimitMs: 5000 }, p);
            plan.points = Math.max(3, plan.points);
            if (!plan.range) plan.range = inputRange(plan.variable, plan.base.unit);
            scale = scanScale(plan.range, grainOf(plan.variable));
            state = scale.map(() => -1);
            result = { values: [], answered: [], scaleSize: scale.length, complete: false };
            running = true;
            const limit = Math.max(1, plan.timeLimitMs);
            endsAt = Date.now() + limit;
            deadline = setTimeout(() => {
                if (running) options.runner.cancel(); // its end ends the scan, incomplete
            }, limit);
            const first = [];
            const last = scale.length - 1;
            for (let i = 0; i < plan.points && last >= 0; i++) {
                const index = roundHalfAway((last * i) / (plan.points - 1));
                if (!first.includes(index)) first.push(index);
            }
            if (first.length === 0) {
                setTimeout(() => finish(true), 0);
                return;
            }
            startPass(first);
        }

        function cancel() {
            if (running) options.runner.cancel();
        }

        return { start, cancel,
                 get running() { return running; },
                 get plan() { return plan; },
                 get result() { return result; } };
    }

    terval.scan = { grainOf, inputRange, scanScale, answeringRange, answeringStretches,
                    nearestAnswering, scanText, RangeScan };
})(globalThis.terval || (globalThis.terval = {}));
