// The parameter study: the points of a plan, each point's state in words, and the table as the
// desktop exports it (CSV in its two dialects, tab-separated text for the clipboard). The same
// rules as the desktop's study and terval-estudio, so that a page's CSV is byte for byte theirs.
(function (terval) {
    "use strict";
    const { shownTemperature } = terval.core;
    const { shownNumber } = terval.core;

    // The most points a study runs (values times methods).
    const maxPoints = 500;

    // The conditions a study varies: the name a plan gives them, the input field they set.
    const variables = ["t1", "presion", "nivel", "rotametro"];
    const fields = { t1: "t1", presion: "pressure", nivel: "level", rotametro: "rotameter" };

    function unitName(code) {
        return terval.core.unitNames()[code] || "ºC";
    }

    // Its name and unit for a column or an axis, for example "T1 (ºC)".
    function variableTitle(variable, unitCode) {
        switch (variable) {
        case "t1": return "T1 (" + unitName(unitCode) + ")";
        case "presion": return "Presión de operación (psig)";
        case "nivel": return "Nivel (cm)";
        default: return "Rotámetro (GPM)";
        }
    }

    function variedValue(input, variable) {
        return input[fields[variable]];
    }

    // A value as PASS.txt receives it: rounded to the 15 significant digits it is written with.
    function asSent(value) {
        return Number(shownNumber(value));
    }

    // Rounds half away from zero, as C's round() does (Math.round rounds half up).
    function roundHalfAway(x) {
        return Math.sign(x) * Math.round(Math.abs(x));
    }

    // The values from `from` towards `to`: { values, shortLast } or { problem }. A step that
    // does not divide the range ends at `to` too, the last interval shorter (shortLast);
    // rotameter readings are whole numbers, each value taken once.
    function studyValues(plan, perValue) {
        const span = plan.to - plan.from;
        if (!Number.isFinite(span) || span === 0)
            return { problem: "Los valores inicial y final del estudio deben ser distintos." };
        const most = Math.trunc(maxPoints / perValue);
        const hasStep = plan.step !== undefined && plan.step !== null;
        let count;
        let shortLast = false;
        if (hasStep) {
            const step = Math.abs(plan.step);
            if (!(step > 0) || !Number.isFinite(step))
                return { problem: "El paso del estudio debe ser un número mayor que 0." };
            // A last value that falls short of `to` by rounding alone still counts.
            count = Math.floor((Math.abs(span) / step) * (1 + 1e-12)) + 1;
            if (Math.abs(span) - step * (count - 1) > step * 1e-9) shortLast = true;
        } else {
            count = plan.points;
            if (!(count >= 2)) return { problem: "Un estudio necesita al menos 2 puntos." };
        }
        if (shortLast) count += 1;
        if (count > most) {
            const n = count.toFixed(0);
            return { problem: perValue > 1
                ? "Un estudio puede tener como mucho " + maxPoints + " puntos (" + most +
                  " por cada método); con estos valores serían " + n + " por método."
                : "Un estudio puede tener como mucho " + maxPoints +
                  " puntos; con estos valores serían " + n + "." };
        }
        const values = [];
        // Evenly spaced points are rounded to a thousandth of their spacing: 20 to 95 in 30
        // points sends 22.586, not 22.5862068965517. (The power of ten is read from its
        // decimal form: exact, as the C library's pow gives it.)
        const grain = Number("1e" + (Math.floor(Math.log10(Math.abs(span) / (count - 1))) - 3));
        for (let i = 0; i < count; i++) {
            let v;
            if (hasStep && !(shortLast && i === count - 1))
                v = plan.from + (span < 0 ? -1 : 1) * Math.abs(plan.step) * i;
            else if (i === count - 1) v = plan.to;
            else v = plan.from + roundHalfAway((span * i) / (count - 1) / grain) * grain;
            if (plan.variable === "rotametro") v = roundHalfAway(v);
            if (!values.includes(asSent(v))) values.push(asSent(v));
        }
        return { values, shortLast };
    }

    // Where the values of a plan differ from what its boxes ask, in sentences (as the desktop
    // says them): a step that does not divide the range still ends at `to`; a rotameter study
    // takes whole readings, named. "" when neither applies or the plan cannot be run.
    function studyValuesNote(plan, point) {
        const read = studyValues(plan, 1);
        if (read.problem || read.values.length < 2) return "";
        const n = (v) => shownNumber(v, point);
        const values = read.values;
        const notes = [];
        if (read.shortLast)
            notes.push("El paso " + n(Math.abs(plan.step)) + " no divide el rango: el estudio " +
                       "acaba en " + n(values[values.length - 1]) + " y su último intervalo, de " +
                       n(values[values.length - 2]) + " a " + n(values[values.length - 1]) +
                       ", es más corto.");
        if (plan.variable === "rotametro") {
            const exact = studyValues(Object.assign({}, plan, { variable: "nivel" }), 1).values;
            if (exact.length !== values.length || exact.some((v, i) => v !== values[i])) {
                const readings = values.map(n);
                notes.push("El rotámetro solo marca lecturas enteras: el estudio usa las " +
                           "lecturas " + readings.slice(0, -1).join(", ") + " y " +
                           readings[readings.length - 1] + ".");
            }
        }
        return notes.join(" ");
    }

    // The inputs of every run of a plan, in order: each value from `from` towards `to`, with the
    // new correlation first where both methods run. plan: { base (the eight PASS.txt values, its
    // pamb the corrected barometer reading), variable, from, to, step or points, methods
    // ("nueva", "bibliografica" or "ambos") }. Returns { inputs } or { problem }, the "AVISO".
    function studyInputs(plan) {
        const methods = [];
        if (plan.methods !== "bibliografica") methods.push(1);
        if (plan.methods !== "nueva") methods.push(0);
        const read = studyValues(plan, methods.length);
        if (read.problem) return read;
        const inputs = [];
        for (const value of read.values) {
            for (const method of methods) {
                const input = Object.assign({}, plan.base);
                input[fields[plan.variable]] = value;
                input.method = method;
                const problem = terval.core.inputProblem(input);
                if (problem) return { problem };
                inputs.push(input);
            }
        }
        return { inputs };
    }

    // ---- How a point ended --------------------------------------------------------------

    // A few words for a table cell, as the desktop says them. outcome: the engine's answer
    // ("ok", "failed" with exitCode, "timedOut", "crashed", "badResults", "cancelled",
    // "notStarted").
    function reason(outcome) {
        switch (outcome.outcome) {
        case "ok": return "ok";
        case "notStarted": return "no se pudo iniciar";
        case "timedOut": return "tiempo agotado";
        case "cancelled": return "cancelado";
        case "crashed": return "terminó de forma anormal";
        case "badResults": return "resultados incompletos";
        case "foreign": return "resultados de otros datos";
        }
        switch (outcome.exitCode) {
        case 2: return "datos no válidos";
        case 3: return "error en una tabla";
        case 4: return "no converge";
        case 5: return "sin valor numérico";
        case 6: return "no se pudo escribir resultados";
        case 7: return "sin solución física";
        default: return "error " + outcome.exitCode;
        }
    }

    // A point: { input, finished, outcome } (outcome null while it has not run).
    function isOk(point) {
        return !!(point.outcome && point.outcome.outcome === "ok" && point.outcome.results);
    }

    function pointState(point) {
        if (isOk(point)) return "ok";
        if (!point.finished && !(point.outcome && point.outcome.outcome === "cancelled"))
            return "pendiente";
        return reason(point.outcome || { outcome: "notStarted" });
    }

    // The seven outputs of a point, temperatures in `unitCode`; null for a point without
    // results.
    function outputs(point, unitCode) {
        if (!isOk(point)) return null;
        const r = point.outcome.results;
        return [r.t2, r.t3, r.t4, r.t5, r.t6].map((t) => shownTemperature(t, unitCode))
            .concat([r.flowEvap, r.flowCond]);
    }

    // ---- The table ----------------------------------------------------------------------

    // The titles of the seven result columns: T2 to T6 in `unitCode`, then the two flows.
    function resultHeader(unitCode) {
        return ["T2", "T3", "T4", "T5", "T6"].map((t) => t + " (" + unitName(unitCode) + ")")
            .concat(["Mevap (kg/s)", "Mcond (kg/s)"]);
    }

    function studyHeader(t1UnitCode, unitCode) {
        return ["T1 (" + unitName(t1UnitCode) + ")", "Tamb (ºC)", "Pamb corregida (mmHg)",
                "Presión de operación (psig)", "Nivel (cm)", "Rotámetro (GPM)",
                "Método (1 nueva correlación / 0 ecuaciones bibliográficas)",
                "Unidad de T1 (1 K / 2 ºC / 3 ºF)"].concat(resultHeader(unitCode), ["Estado"],
                // The flow the reading stands for comes last, so that the columns before keep
                // their places.
                ["Caudal de agua (L/min)", "Caudal de agua (kg/s)",
                 "Solución del condensador (iterativa / directa)",
                 "T4 sin sobrecalentamiento (sí: T4 = T3)"]);
    }

    // One row per point: the eight PASS.txt values, T2 to T6 in `unitCode`, the two flows, the
    // state, the cooling-water flow of the reading in L/min and kg/s, how the condenser was
    // solved and whether T4 is the saturation temperature; a point without results leaves T2 to
    // the flows and the last two empty. `number` writes the inputs; `point` is the decimal
    // separator of the quantities shown by shownQuantity's rule.
    function studyRows(points, unitCode, number, point) {
        const { shownQuantity } = terval.core;
        return points.map((p) => {
            const i = p.input;
            const row = [number(i.t1), number(i.tamb), number(i.pamb), number(i.pressure),
                         number(i.level), number(i.rotameter), String(i.method), String(i.unit)];
            const values = outputs(p, unitCode);
            for (let k = 0; k < 7; k++)
                row.push(values ? shownQuantity(values[k], k < 5 ? "temperature" : "massFlow",
                                                point)
                                : "");
            row.push(pointState(p));
            const flow = terval.core.coolingFlow(i);
            row.push(shownQuantity(flow.litresPerMinute, "flowLitres", point),
                     flow.kgPerSecond === null ? ""
                                               : shownQuantity(flow.kgPerSecond, "flowKilograms",
                                                               point));
            // How the condenser was solved, and T4 shown as the saturation temperature (T3).
            if (isOk(p)) {
                const r = p.outcome.results;
                row.push(p.outcome.solution || "iterativa",
                         terval.results.t4WithoutSuperheating(r) ? "sí" : "no");
            } else {
                row.push("", "");
            }
            return row;
        });
    }

    // ---- CSV and clipboard --------------------------------------------------------------

    // "coma": ";" between fields and a decimal comma (a Spanish-locale spreadsheet);
    // "punto": "," between fields and a decimal point.
    function csvNumber(value, dialect) {
        return shownNumber(value, csvPoint(dialect));
    }

    function csvPoint(dialect) {
        return dialect === "coma" ? "," : ".";
    }

    // A cell holding the separator, a quote or a line end is quoted, its quotes doubled.
    function csvCell(cell, sep) {
        if (!(cell.includes(sep) || cell.includes('"') || cell.includes("\n") ||
              cell.includes("\r")))
            return cell;
        return '"' + cell.replace(/"/g, '""') + '"';
    }

    // A whole CSV document as bytes: UTF-8 with a byte-order mark, the header row, then the
    // rows, CR LF line ends.
    function csvDocument(header, rows, dialect) {
        const sep = dialect === "coma" ? ";" : ",";
        let text = "\uFEFF";
        for (const cells of [header].concat(rows))
            text += cells.map((c) => csvCell(c, sep)).join(sep) + "\r\n";
        return new TextEncoder().encode(text);
    }

    // The same table as tab-separated text: a tab or line end inside a cell becomes a blank.
    function tabSeparatedText(header, rows) {
        return [header].concat(rows)
            .map((cells) => cells.map((c) => c.replace(/[\t\n\r]/g, " ")).join("\t") + "\n")
            .join("");
    }

    function t1UnitOf(points) {
        return points.length ? points[0].input.unit : 2;
    }

    // The study's CSV, as terval-estudio writes it when unitCode is 2 (ºC).
    function studyCsv(points, unitCode, dialect) {
        return csvDocument(studyHeader(t1UnitOf(points), unitCode),
                           studyRows(points, unitCode, (v) => csvNumber(v, dialect),
                                     csvPoint(dialect)), dialect);
    }

    // The table for the clipboard, numbers with `point` as decimal separator.
    function studyText(points, unitCode, point) {
        return tabSeparatedText(studyHeader(t1UnitOf(points), unitCode),
                                studyRows(points, unitCode, (v) => shownNumber(v, point), point));
    }

    terval.study = { maxPoints, variables, fields, unitName, variableTitle, variedValue, asSent,
                     studyInputs, studyValuesNote, reason, pointState, isOk, outputs,
                     resultHeader, studyHeader, studyRows, csvNumber, csvPoint, csvDocument,
                     tabSeparatedText, studyCsv, studyText };
})(globalThis.terval || (globalThis.terval = {}));
