// Where the model answers near a run it did not answer, as the desktop window says it: quick
// scans of T1, the rotameter reading and the pressure around the refused run, side by side and
// within one time bound (2 s unless set); a condition whose scan does not end in time is left
// out of the sentence, never guessed.
(function (terval) {
    "use strict";
    const { shownNumber } = terval.numbers;

    // The conditions that, changed alone, can give the condenser an answer: T1, the rotameter
    // reading and the steam pressure (it sets the shell-side correlation). The level and the
    // method act on the evaporator only.
    const conditionsNearby = ["t1", "rotametro", "presion"];

    // The words for the values of a condition in a sentence ("para T1 de ..."), for the
    // condition itself ("cambiando solo T1"), and its unit.
    const valuesOf = { t1: "T1", presion: "presiones", nivel: "niveles",
                       rotametro: "lecturas del rotámetro" };
    const inputOf = { t1: "T1", presion: "la presión", nivel: "el nivel",
                      rotametro: "la lectura del rotámetro" };
    function unitOf(variable, unitCode) {
        switch (variable) {
        case "t1": return " " + terval.study.unitName(unitCode);
        case "presion": return " psig";
        case "nivel": return " cm";
        default: return "";
        }
    }

    // The sentence for the refused run's "AVISO": for each condition whose scan ended in time
    // (found: [{ variable, scan }], scan a quick scan's result), the range of values that
    // answer and the one nearest to the run's own; that none does where no value answered.
    // "" when no scan ended in time. point: the decimal separator.
    function nearbyText(base, found, point = ".") {
        const answering = [], silent = [];
        for (const n of found) {
            if (!n.scan || !n.scan.complete) continue;
            const unit = unitOf(n.variable, base.unit);
            const range = terval.scan.answeringRange(n.scan);
            const own = terval.study.variedValue(base, n.variable);
            const nearest = terval.scan.nearestAnswering(n.scan, own);
            if (range === null || nearest === null) {
                silent.push(inputOf[n.variable]);
                continue;
            }
            const words = valuesOf[n.variable];
            if (range.from === range.to)
                answering.push("para " + words + " = " + shownNumber(range.from, point) + unit);
            else
                answering.push("para " + words + " de " + shownNumber(range.from, point) + " a " +
                               shownNumber(range.to, point) + unit + " (el valor más cercano: " +
                               shownNumber(nearest, point) + unit + ")");
        }
        let text = "";
        if (answering.length)
            text = "Con estas condiciones, cambiando un solo dato, el modelo responde " +
                   answering.join("; ") + ".";
        if (silent.length) {
            if (text) text += " ";
            const inputs = silent.length === 1 ? silent[0]
                : silent.slice(0, -1).join(", ") + " o " + silent[silent.length - 1];
            text += "Cambiando solo " + inputs + ", el modelo no responde en ningún valor de su " +
                    "escala.";
        }
        return text;
    }

    // The three scans, each in engine workers of its own that stay ready for the next refused
    // run. options: spawn() makes an engine worker; parallel, the engines of each scan.
    function NearbyConditions(options) {
        let scans = null;
        let running = 0, pending = null, base = null;

        function made() {
            if (scans) return scans;
            scans = conditionsNearby.map((variable, i) => {
                const runner = terval.studyRun.StudyRun({ spawn: options.spawn, keep: true,
                                                          parallel: options.parallel });
                const scan = terval.scan.RangeScan({ runner, onFinished: () => scanFinished(i) });
                return { variable, runner, scan, result: null };
            });
            return scans;
        }

        function scanFinished(i) {
            scans[i].result = scans[i].scan.result;
            if (--running > 0) return;
            const found = scans.map((s) => ({ variable: s.variable, scan: s.result }));
            const resolve = pending;
            pending = null;
            resolve(found);
        }

        // Scans around `input` (the eight PASS.txt values of the refused run) within
        // timeLimitMs in all; resolves with what was found, [{ variable, scan }] (a scan cut by
        // the time bound or by cancel() incomplete).
        function start(input, timeLimitMs = 2000) {
            cancel();
            base = input;
            const all = made();
            return new Promise((resolve) => {
                pending = resolve;
                running = all.length;
                for (const s of all) {
                    s.result = null;
                    s.scan.start({ base: input, variable: s.variable, points: 10, refine: 3,
                                   timeLimitMs });
                }
            });
        }

        function cancel() {
            if (!scans) return;
            for (const s of scans) s.scan.cancel();
        }

        return { start, cancel,
                 get running() { return running > 0; },
                 get base() { return base; },
                 get workers() {
                     return scans ? scans.reduce((n, s) => n + s.runner.workers, 0) : 0;
                 } };
    }

    terval.nearest = { conditionsNearby, nearbyText, NearbyConditions };
})(globalThis.terval || (globalThis.terval = {}));
