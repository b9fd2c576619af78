// Where the model answers near a run it did not answer, as the desktop window says it: a search
// of T1, the rotameter reading and the pressure around the refused run, at the resolution of
// each scale and within one time bound (2 s unless set); the sentence says only what the runs
// showed, and how far the search got where it was cut short.
(function (terval) {
    "use strict";
    const { shownNumber } = terval.core;

    // The conditions that, changed alone, can give the condenser an answer: T1, the rotameter
    // reading and the steam pressure (it sets the shell-side correlation). The level and the
    // method act on the evaporator only.
    const conditionsNearby = ["t1", "rotametro", "presion"];

    // The words for a condition in a sentence ("cambiando solo T1", "con la presión en ..."),
    // and its unit.
    const inputOf = { t1: "T1", presion: "la presión", nivel: "el nivel",
                      rotametro: "la lectura del rotámetro" };
    function unitOf(variable, unitCode) {
        switch (variable) {
        case "t1": return " " + terval.core.unitName(unitCode);
        case "presion": return " psig";
        case "nivel": return " cm";
        default: return "";
        }
    }

    // Every value of a condition's scale at its resolution, ascending: T1 from 20 to 97.8 ºC
    // in tenths of a degree, shown in the unit code given (the same temperatures whatever the
    // unit: 68, 68.18 ... ºF), the pressure from 0.5 to 211 psig in half psig, the level from
    // 1 to 147 cm and the rotameter reading from 3 to 30, in whole numbers.
    function scaleValues(variable, unitCode) {
        const { shownTemperature } = terval.core;
        const ranges = terval.core.ranges();
        const { asSent } = terval.core;
        const grain = terval.scan.grainOf(variable);
        const values = [];
        if (variable === "t1") {
            // Whole tenths of a degree Celsius, counted as integers so that none drifts.
            const from = Math.ceil(ranges.t1Min / grain - 1e-9);
            const to = Math.floor(ranges.t1Max / grain + 1e-9);
            for (let i = from; i <= to; i++) values.push(asSent(shownTemperature(i / 10, unitCode)));
            return values;
        }
        const lowest = variable === "rotametro" ? ranges.rotameterMin : grain;
        const highest = variable === "presion" ? ranges.pressureMax
            : variable === "nivel" ? ranges.levelMax : ranges.rotameterMax;
        const from = Math.ceil(lowest / grain - 1e-9);
        const to = Math.floor(highest / grain + 1e-9);
        for (let i = from; i <= to; i++) values.push(asSent(i * grain));
        return values;
    }

    // The values of the scale on one side ("below" or "above") of `own`, the nearest first.
    function sideValues(scale, own, side) {
        return side === "below" ? scale.filter((v) => v < own).reverse()
                                : scale.filter((v) => v > own);
    }

    // What the values tried (a search's { values (ascending), answered }) tell of one side of
    // the refused run's own value, at the resolution of the condition's scale (values off the
    // scale are not counted): { kind, value }, kind one of "noValues" (the scale has no value
    // on this side), "answers" (`value` answers, and every value between it and the run's own
    // was tried and did not), "noneAnswers" (every value of the side was tried, none answered),
    // "cutShort" (neither is known: every value from the run's own up to `value`, when one was
    // tried, did not answer; the next was not tried).
    function sideFinding(base, nearby, side) {
        const values = sideValues(scaleValues(nearby.variable, base.unit),
                                  terval.core.variedValue(base, nearby.variable), side);
        // A value tried matches a value of the scale to within a thousandth of the resolution.
        const tolerance = terval.scan.grainOf(nearby.variable) * 1e-3;
        const scan = nearby.scan;
        let value = null;
        for (const v of values) {
            const at = scan.values.findIndex((w) => w >= v - tolerance);
            if (at < 0 || scan.values[at] > v + tolerance) return { kind: "cutShort", value };
            value = v;
            if (scan.answered[at]) return { kind: "answers", value };
        }
        return { kind: values.length ? "noneAnswers" : "noValues", value: null };
    }

    // A list of conditions as a sentence names them: "T1, la lectura del rotámetro o la presión".
    function either(inputs) {
        return inputs.length === 1 ? inputs[0]
            : inputs.slice(0, -1).join(", ") + " o " + inputs[inputs.length - 1];
    }

    const sideWord = { below: "por debajo", above: "por encima" };

    // The sentence for the refused run's "AVISO", as the desktop's: for each condition (found:
    // [{ variable, scan }], what a search tried), the nearest value below and above the run's
    // own at which the model answers; that none does where every value of its scale was tried
    // without an answer; where the search was cut short, how far it got. Only what the values
    // tried show is said. "" when nothing was found. point: the decimal separator.
    function nearbyText(base, found, point = ".") {
        const answering = [], silent = [], untried = [], cut = [];
        for (const n of found) {
            const unit = unitOf(n.variable, base.unit);
            const shown = (v) => shownNumber(v, point) + unit;
            const own = terval.core.variedValue(base, n.variable);
            const below = sideFinding(base, n, "below");
            const above = sideFinding(base, n, "above");
            const name = inputOf[n.variable];
            if (below.kind === "answers" && above.kind === "answers") {
                answering.push("con " + name + " en " + shown(below.value) + " por debajo o en " +
                               shown(above.value) + " por encima");
            } else if (below.kind === "answers" || above.kind === "answers") {
                const yes = below.kind === "answers" ? "below" : "above";
                const answers = yes === "below" ? below : above;
                const other = yes === "below" ? above : below;
                const otherSide = sideWord[yes === "below" ? "above" : "below"];
                let clause = "con " + name + " en " + shown(answers.value) + " " + sideWord[yes];
                if (other.kind === "noneAnswers")
                    clause += " (" + otherSide + ", en ningún valor)";
                else if (other.kind === "cutShort" && other.value !== null)
                    clause += " (" + otherSide + ", en ningún valor hasta " + shown(other.value) +
                              ": ahí la búsqueda se cortó por falta de tiempo)";
                else if (other.kind === "cutShort")
                    clause += " (" + otherSide + ", la búsqueda se cortó por falta de tiempo " +
                              "antes de probar ningún valor)";
                answering.push(clause);
            } else if (below.kind !== "cutShort" && above.kind !== "cutShort") {
                silent.push(name);
            } else {
                // The values known not to answer: from the run's own outwards as far as each
                // side was tried, the whole side where it was.
                const scale = scaleValues(n.variable, base.unit);
                const end = (f, whole) => (f.kind === "noneAnswers" ? whole
                                           : f.value !== null ? f.value : own);
                const from = Math.min(own, end(below, scale[0]));
                const to = Math.max(own, end(above, scale[scale.length - 1]));
                if (from === to)
                    untried.push(name);
                else
                    cut.push("Cambiando solo " + name + ", el modelo no responde de " +
                             shownNumber(from, point) + " a " + shown(to) + "; la búsqueda se " +
                             "cortó por falta de tiempo antes de probar el resto de su escala.");
            }
        }
        const sentences = [];
        if (answering.length)
            sentences.push("Con estas condiciones, cambiando un solo dato, el modelo responde, " +
                           "lo más cerca de esta corrida, " + answering.join("; ") + ".");
        if (silent.length)
            sentences.push("Cambiando solo " + either(silent) + ", el modelo no responde en " +
                           "ningún valor de su escala.");
        sentences.push(...cut);
        if (untried.length)
            sentences.push("Cambiando solo " + either(untried) + ", la búsqueda se cortó por " +
                           "falta de tiempo antes de probar ningún valor.");
        return sentences.join(" ");
    }

    // The search around a run the model did not answer, as the desktop's: for T1, the rotameter
    // reading and the pressure, each changed alone, the values of its scale from the run's own
    // outwards on both sides until one answers or the scale ends, all within one time bound
    // (2 s unless set), in one set of engine workers that stays ready for the next refused run.
    // options: spawn() makes an engine worker; parallel, how many engines run at once.
    function NearbyConditions(options) {
        const parallel = Math.max(1, options.parallel || 1);
        let runner = null;
        let running = false, pending = null, base = null;
        let found = [], fronts = [], frontOfPoint = [], inFlight = 0, deadline = null, endsAt = 0;

        // Each side of each condition: its values from the run's own outwards, how many were
        // given to the engines, and whether one of those answered.
        const needsMore = (f) => !f.answered && f.next < f.values.length;

        // The next `count` values to run: each from the side that has had the fewest given so
        // far, among the sides that have neither answered nor ended.
        function nextInputs(count) {
            const inputs = [];
            while (inputs.length < count) {
                let least = -1;
                fronts.forEach((f, i) => {
                    if (needsMore(f) && (least < 0 || f.next < fronts[least].next)) least = i;
                });
                if (least < 0) break;
                const f = fronts[least];
                const input = terval.core.setVariedValue(base, found[f.input].variable,
                                                         f.values[f.next++]);
                inputs.push(input);
                frontOfPoint.push(least);
                inFlight++;
            }
            return inputs;
        }

        function onPoint(index, point) {
            if (!running) return;
            inFlight--;
            // Only a run that answered or that the engine ended with an exit code tells of its
            // value; one stopped, not started or crashed is not counted, and gets no successor.
            const outcome = point.outcome || {};
            if (outcome.outcome !== "ok" && outcome.outcome !== "failed") return;
            const f = fronts[frontOfPoint[index]];
            const scan = found[f.input].scan;
            const value = terval.core.variedValue(point.input, found[f.input].variable);
            let at = scan.values.findIndex((v) => v > value);
            if (at < 0) at = scan.values.length;
            scan.values.splice(at, 0, value);
            scan.answered.splice(at, 0, outcome.outcome === "ok");
            if (outcome.outcome === "ok") f.answered = true;
            // The engines kept busy while values are wanted; the study ends once none is.
            const more = nextInputs(parallel - inFlight);
            if (more.length) runner.add(more, Math.max(1, endsAt - Date.now()));
        }

        function finish() {
            if (!running) return;
            running = false;
            clearTimeout(deadline);
            for (const n of found)
                n.scan.complete = sideFinding(base, n, "below").kind !== "cutShort" &&
                                  sideFinding(base, n, "above").kind !== "cutShort";
            const resolve = pending;
            pending = null;
            resolve(found);
        }

        // Searches around `input` (the eight PASS.txt values of the refused run) within
        // timeLimitMs in all; resolves with what was tried, [{ variable, scan: { values,
        // answered, complete } }] for T1, the rotameter reading and the pressure; with nothing
        // ([]) after cancel().
        function start(input, timeLimitMs = 2000) {
            cancel();
            base = input;
            if (!runner)
                runner = terval.studyRun.StudyRun({ spawn: options.spawn, keep: true, parallel });
            found = [];
            fronts = [];
            frontOfPoint = [];
            inFlight = 0;
            for (const variable of conditionsNearby) {
                found.push({ variable, scan: { values: [], answered: [], complete: false } });
                const scale = scaleValues(variable, input.unit);
                for (const side of ["below", "above"])
                    fronts.push({ input: found.length - 1, answered: false, next: 0,
                                  values: sideValues(scale, terval.core.variedValue(input,
                                                                                     variable),
                                                     side) });
            }
            return new Promise((resolve) => {
                pending = resolve;
                running = true;
                const limit = Math.max(1, timeLimitMs);
                endsAt = Date.now() + limit;
                deadline = setTimeout(() => runner.cancel(), limit); // its end ends the search
                runner.start(nextInputs(parallel),
                             { timeLimitMs: limit, onPoint, onFinished: finish, trace: false });
            });
        }

        function cancel() {
            if (!running) return;
            found = [];
            runner.cancel();
        }

        return { start, cancel,
                 get running() { return running; },
                 get base() { return base; },
                 get workers() { return runner ? runner.workers : 0; } };
    }

    terval.nearest = { conditionsNearby, scaleValues, sideFinding, nearbyText, NearbyConditions };
})(globalThis.terval || (globalThis.terval = {}));
