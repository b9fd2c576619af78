// A stand-in for the page's engine worker, speaking its protocol, for the tests of the quick
// scans and of the search around a refused run: it answers (with results that echo the inputs
// sent) where its pattern says, never ends the runs it is told to hang on, and otherwise ends
// as the engine ends a run without a physical solution.
"use strict";

const columns = { t1: 0, presion: 3, nivel: 4, rotametro: 5 };

// The lines of resultados.txt that the page reads, echoing the PASS.txt fields.
function echoingResults(terval, fields) {
    const [t1, tamb, pamb, pressure, level, rotameter, method, unit] = fields;
    const t1Celsius = terval.core.inletCelsius({
        t1,
        tamb,
        pamb,
        pressure,
        level,
        rotameter,
        method,
        unit,
    });
    const inputs = [
        pressure.toFixed(3),
        level.toFixed(3),
        t1Celsius.toFixed(2),
        rotameter.toFixed(3),
    ];
    const text =
        "DATOS DE ENTRADA\r\nPop\r\n" +
        inputs.join("\t\t") +
        "\r\nTamb\r\n" +
        tamb.toFixed(2) +
        "\t\t" +
        pamb.toFixed(2) +
        "\r\n\r\nDATOS DE SALIDA\r\nT2\r\n" +
        "33.59\t\t97.57\t\t109.82\t\t97.57\t\t30.00\r\nMevap\r\n0.0142831\t0.0122331\r\n";
    return new TextEncoder().encode(text);
}

// Returns spawn() for a study run of workers that answer when answers(fields), the PASS.txt
// values as numbers, holds, and never end a run for which hangs(fields) holds; spawn.made
// counts the workers made and ended, the runs started and the run messages seen.
function patternWorkers(terval, answers, hangs = () => false) {
    const made = { count: 0, terminated: 0, messages: [] };
    const spawn = () => {
        made.count++;
        const w = { alive: true };
        w.postMessage = (m) => {
            if (m.type !== "run") return;
            made.messages.push(m);
            const pass = new TextDecoder().decode(m.files["PASS.txt"]);
            const fields = pass.trim().split(/\s+/).map(Number);
            if (hangs(fields)) return;
            const yes = answers(fields);
            const done = {
                type: "done",
                id: m.id,
                stdout: "",
                stderr: "",
                exitCode: yes ? 0 : 7,
                results: yes ? echoingResults(terval, fields) : null,
            };
            setTimeout(() => w.alive && w.onmessage({ data: done }), 1);
        };
        w.terminate = () => {
            if (w.alive) made.terminated++;
            w.alive = false;
        };
        setTimeout(() => w.alive && w.onmessage({ data: { type: "ready" } }), 1);
        return w;
    };
    spawn.made = made;
    return spawn;
}

// Workers that answer exactly when the scanned value lies in [from, to] (from null: never),
// and never end a run whose value is in `hang`.
function answeringWorkers(terval, variable, from, to, hang = []) {
    const value = (fields) => fields[columns[variable]];
    return patternWorkers(
        terval,
        (fields) => from !== null && value(fields) >= from && value(fields) <= to,
        (fields) => hang.includes(value(fields))
    );
}

// The design point, as the page's inputs hold it: T1 25 ºC, Tamb 25 ºC, the barometer's 700 mmHg
// at 25 ºC corrected, 10 psig, 73 cm, the rotameter at 12, the new correlation.
const designPoint = {
    t1: 25,
    tamb: 25,
    pamb: 695.3856,
    pressure: 10,
    level: 73,
    rotameter: 12,
    method: 1,
    unit: 2,
};

module.exports = { columns, designPoint, answeringWorkers, patternWorkers };
