// The results file resultados.txt as the engine writes it (Windows-1252, CR LF), and what an
// engine run's end means to the student: the same texts as the desktop window.
(function (terval) {
    "use strict";

    // The numbers at the start of one tab-separated line.
    function numbersOf(line, count) {
        const out = [];
        for (const field of line.split("\t")) {
            const f = field.trim();
            if (f === "") continue;
            if (out.length === count) break;
            if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(f)) return null;
            const v = Number(f);
            if (!Number.isFinite(v)) return null;
            out.push(v);
        }
        return out.length === count ? out : null;
    }

    // { t2, t3, t4, t5, t6, flowEvap, flowCond } from the file's bytes, or { message }.
    function readResults(bytes) {
        if (!bytes)
            return { message: "El programa de simulación terminó, pero no se encontró el fichero " +
                              "de resultados (resultados.txt)." };
        const text = new TextDecoder("windows-1252").decode(bytes);
        const lines = text.split("\n");
        const inputs = lines.length >= 11 && numbersOf(lines[2], 4);
        const ambient = inputs && numbersOf(lines[4], 2);
        const temperatures = ambient && numbersOf(lines[8], 5);
        const flows = temperatures && numbersOf(lines[10], 2);
        if (!flows)
            return { message: "El fichero de resultados (resultados.txt) está incompleto o no " +
                              "tiene la forma esperada." };
        const [t2, t3, t4, t5, t6] = temperatures;
        // Lines 3 and 5 echo the inputs as the engine understood them.
        const echo = { pressure: inputs[0], level: inputs[1], t1Celsius: inputs[2],
                       rotameter: inputs[3], tamb: ambient[0], pamb: ambient[1] };
        return { t2, t3, t4, t5, t6, flowEvap: flows[0], flowCond: flows[1], echo };
    }

    // Whether the echo is that of the input sent: each value equal to the sent one within the
    // last decimal the file writes it with (the engine holds floats, writes 3 or 2 decimals).
    function echoes(echo, sent) {
        const same = (written, value, decimals) => Math.abs(written - value) <= Math.pow(10, -decimals);
        return same(echo.pressure, sent.pressure, 3) && same(echo.level, sent.level, 3) &&
               same(echo.t1Celsius, terval.core.inletCelsius(sent), 2) &&
               same(echo.rotameter, sent.rotameter, 3) && same(echo.tamb, sent.tamb, 2) &&
               same(echo.pamb, sent.pamb, 2);
    }

    // What an exit code of the engine means.
    function exitSentence(code) {
        switch (code) {
        case 2: return "El programa de simulación no aceptó los datos de entrada (PASS.txt).";
        case 3: return "El programa de simulación no pudo leer una de sus tablas de propiedades.";
        case 4: return "La simulación no convergió para estas condiciones.";
        case 5: return "La simulación no dio un resultado numérico válido para estas condiciones.";
        case 6: return "El programa de simulación no pudo escribir el fichero de resultados " +
                       "(resultados.txt).";
        case 7: return "El modelo de la unidad no tiene solución física para estas condiciones; " +
                       "no es un fallo del programa. Para qué condiciones responde el modelo lo " +
                       "explican el README y el manual (Ayuda > Manual del simulador, «¿Cuándo " +
                       "responde el modelo?»).";
        default: return "El programa de simulación terminó con el código de error " + code + ".";
        }
    }

    // The "AVISO" of a run that gave no results. outcome: "timedOut" (with timeLimitMs),
    // "crashed", "badResults" or "failed" (with exitCode); engineMessage, its standard error.
    function outcomeMessage(o) {
        let sentence;
        switch (o.outcome) {
        case "ok": return "";
        case "timedOut":
            sentence = "La simulación no terminó en " + terval.core.shownNumber(o.timeLimitMs / 1000) +
                       " segundos y se detuvo.";
            break;
        case "cancelled": sentence = "La simulación se canceló."; break;
        case "foreign":
            return "El fichero de resultados (resultados.txt) no corresponde a los datos de esta " +
                   "simulación: otro programa ha escrito en el mismo directorio a la vez. No se " +
                   "muestran sus números; pulse CALCULAR!!!! de nuevo.";
        case "crashed": sentence = "El programa de simulación terminó de forma anormal."; break;
        case "badResults":
            sentence = "El programa de simulación terminó sin dejar resultados completos " +
                       "(resultados.txt).";
            break;
        default:
            sentence = exitSentence(o.exitCode);
            // The engine's line for this case says nothing the sentence does not.
            if (o.exitCode === 7) return sentence;
        }
        let detail = (o.engineMessage || "").trim();
        if (detail.startsWith("kalvex: ")) detail = detail.slice(8);
        if (detail !== "") sentence += "\n\nDetalle: " + detail;
        return sentence;
    }

    // How one engine run ended, from its worker's "done" message: { outcome: "ok" (with
    // results) | "failed" | "crashed" | "badResults" | "foreign" (results that do not echo
    // `expected`, the eight values sent, when given), exitCode, engineMessage, trace,
    // resultsBytes, ms, phases, timeLimitMs }.
    function outcomeOfDone(m, timeLimitMs, expected) {
        const outcome = { exitCode: m.exitCode, engineMessage: m.stderr || "",
                          trace: m.stdout || "", resultsBytes: m.results || null, ms: m.ms,
                          phases: m.phases, timeLimitMs };
        if (m.crashed !== undefined) {
            outcome.outcome = "crashed";
        } else if (m.exitCode !== 0) {
            outcome.outcome = "failed";
        } else {
            const results = readResults(m.results);
            if (results.message) {
                outcome.outcome = "badResults";
            } else if (expected && !echoes(results.echo, expected)) {
                outcome.outcome = "foreign";
            } else {
                outcome.outcome = "ok";
                results.solution = solutionOf(outcome.trace);
                outcome.results = results;
                outcome.solution = solutionOf(outcome.trace);
            }
        }
        return outcome;
    }

    // The line of the engine's trace that says the condenser's equations were solved directly,
    // both iterative attempts having failed.
    const directLine = "El condensador se resuelve directamente: ";

    // How the condenser was solved, by the run's trace: "directa" or "iterativa".
    function solutionOf(trace) {
        return trace.includes(directLine) ? "directa" : "iterativa";
    }

    // A T4 that is the saturation temperature at the ambient pressure (T3 of the file): the
    // model found no superheating of the vapour at this point.
    function t4WithoutSuperheating(results) {
        return results.t4 === results.t3;
    }
    const t4WithoutSuperheatingNote =
        "T4 es aquí la temperatura de saturación a la presión ambiente:\n" +
        "el modelo no encontró sobrecalentamiento del vapor en este punto\n" +
        "(la ecuación de la sección de sobrecalentamiento no tiene solución\n" +
        "por debajo de la temperatura de la pared interior de los tubos).";

    // The status bar's words on how the results on show were found (solution: "iterativa" or
    // "directa"), and their explanation.
    function solutionText(results, solution) {
        const marked = t4WithoutSuperheating(results);
        const direct = solution === "directa";
        return {
            text: "Condensador: solución " + solution +
                  (marked ? " · T4 sin sobrecalentamiento" : ""),
            tooltip: (direct ? "Los dos cálculos iterativos del condensador no llegaron a una " +
                               "solución; sus ecuaciones se resolvieron directamente."
                             : "El condensador se resolvió con sus lazos iterativos.") +
                     (marked ? "\n" + t4WithoutSuperheatingNote : ""),
        };
    }

    terval.results = { readResults, echoes, outcomeMessage, outcomeOfDone, solutionOf,
                       solutionLine: directLine,
                       t4WithoutSuperheating, t4WithoutSuperheatingNote, solutionText };
})(globalThis.terval || (globalThis.terval = {}));
