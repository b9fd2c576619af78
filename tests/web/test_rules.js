// The page's rules against the table of cases that the desktop window's tests read too: the
// checks of a run and their messages, the barometer correction, the numbers shown, the
// messages of an engine run without results, the sentence of where the model answers near a
// refused run (from what a search tried, and after a whole search), the scales it searches, and
// the values a quick scan tries.
//
//     node test_rules.js TREE
"use strict";
const fs = require("fs");
const path = require("path");
const load = require("./load");
const { columns, patternWorkers } = require("./standin");

const top = process.argv[2];
const cases = JSON.parse(fs.readFileSync(path.join(top, "tests", "shared", "casos.json"), "utf8"));

// The page's scripts with the rules core, as the page has them once started.
async function main() {
    const terval = await load();
    const { core, results, nearest, scan, studyRun } = terval;
    const tables = core.loadTables(fs.readFileSync(path.join(top, "data", "temperatura.txt"), "utf8"),
                                   fs.readFileSync(path.join(top, "data", "latitud.txt"), "utf8"));
    // The unit codes of the list's entries, by their names.
    const unitCodes = {};
    for (const [code, name] of Object.entries(core.unitNames())) unitCodes[name] = Number(code);

    let failures = 0, count = 0;
    function expect(what, got, wanted) {
        count++;
        if (got !== wanted) {
            failures++;
            console.log(`FAIL ${what}\n  got    ${JSON.stringify(got)}\n  wanted ${JSON.stringify(wanted)}`);
        }
    }

    for (const row of cases.entradas) {
        const b = Object.assign({}, cases.base, row.cajas);
        const r = core.checkRun({
            TextPress: b.TextPress, TextNivel: b.TextNivel, TextT1: b.TextT1,
            unit: unitCodes[b.ListT1] || null, rotameter: b.rotametro, TextTamb: b.TextTamb,
            TextPamb: b.TextPamb, method: b.metodo === "OpCOCO" ? 1 : 0,
        }, tables);
        if (row.aviso !== undefined) {
            expect(`${row.por_que}: AVISO`, r.message, row.aviso);
            if (row.TextPambc !== undefined)
                expect(`${row.por_que}: TextPambc emptied`, r.correctionRefused ? "" : "unchanged", row.TextPambc);
        } else {
            expect(`${row.por_que}: PASS.txt`, r.input && core.passFileContents(r.input), row.pass);
            expect(`${row.por_que}: TextPambc`, r.input && core.shownNumber(r.corrected), row.TextPambc);
        }
    }
    for (const row of cases.barometro) {
        const v = core.correctedPressure(tables, row.Tamb, row.Pamb);
        expect(`barómetro ${row.Tamb} ºC, ${row.Pamb} mmHg`, v === null ? null : core.shownNumber(v),
               row.corregida);
    }
    for (const row of cases.mostrados)
        expect(`mostrado ${row.expresion}`, core.shownNumber(row.valor), row.texto);
    for (const row of cases.citados)
        expect(`citado: ${row.por_que}`, core.quotedNumber(row.valor), row.texto);
    for (const row of cases.resultados)
        expect(`resultado ${row.valor} con ${row.decimales} decimales`,
               core.shownResult(row.valor, row.decimales), row.texto);
    for (const row of cases.salidas) {
        const outcome = row.tiempo_agotado_ms !== undefined
            ? { outcome: "timedOut", timeLimitMs: row.tiempo_agotado_ms }
            : row.ajenos ? { outcome: "foreign" }
            : { outcome: "failed", exitCode: row.salida, engineMessage: row.detalle };
        expect(`salida ${JSON.stringify(row)}`, results.outcomeMessage(outcome), row.aviso);
    }

    // The eight PASS.txt values of a row's base case.
    function baseInput(b) {
        return { t1: b.t1, tamb: 25, pamb: 695.3856, pressure: b.presion, level: 73,
                 rotameter: b.rotametro, method: 1, unit: b.unidad };
    }

    // What a row of "cercanas" says was tried for one condition: every value of its scale in the
    // row's stretches, answering where the row lists it.
    function triedValues(row, variable, unitCode) {
        const answering = row.responden[variable] || [];
        const scan = { values: [], answered: [], complete: false };
        for (const v of nearest.scaleValues(variable, unitCode))
            if ((row.probados[variable] || []).some(([a, b]) => v >= a - 1e-9 && v <= b + 1e-9)) {
                scan.values.push(v);
                scan.answered.push(answering.includes(v));
            }
        return scan;
    }

    for (const row of cases.cercanas) {
        const base = baseInput(row.base);
        const found = row.probados === null ? []
            : nearest.conditionsNearby.map((variable) => ({
                variable, scan: triedValues(row, variable, base.unit) }));
        const text = nearest.nearbyText(base, found, row.coma ? "," : ".");
        expect(`cercanas: ${row.por_que}`, text, row.texto);
    }
    for (const row of cases.escalas) {
        const values = nearest.scaleValues(row.variable, row.unidad);
        const what = `escala de ${row.variable} (unidad ${row.unidad})`;
        expect(`${what}: cuántos`, values.length, row.cuantos);
        expect(`${what}: primeros`, JSON.stringify(values.slice(0, 3)), JSON.stringify(row.primeros));
        expect(`${what}: último`, values[values.length - 1], row.ultimo);
    }

    for (const row of cases.exploraciones) {
        const result = await new Promise((resolve) => {
            const answers = (fields) => row.responden.some(([a, b]) =>
                fields[columns[row.variable]] >= a && fields[columns[row.variable]] <= b);
            const spawn = patternWorkers(terval, answers);
            const runner = studyRun.StudyRun({ spawn, parallel: 4 });
            scan.RangeScan({ runner, onFinished: resolve }).start({
                base: baseInput(row.base), variable: row.variable, points: row.puntos,
                timeLimitMs: 60000 });
        });
        expect(`exploración: ${row.por_que}: completa`, result.complete, true);
        expect(`exploración: ${row.por_que}: probados`, result.values.length, row.probados);
        expect(`exploración: ${row.por_que}: tramos`,
               JSON.stringify(scan.answeringStretches(result).map((r) => [r.from, r.to])),
               JSON.stringify(row.tramos));
        expect(`exploración: ${row.por_que}: frase`, scan.scanText(result, "."), row.frase);
    }
    // The whole search around each row's run, with stand-in workers that answer exactly when
    // the condition that changes lies in one of the row's stretches.
    for (const row of cases.busquedas) {
        const answers = (fields) => Object.entries(row.responden).some(([variable, stretches]) =>
            stretches.some(([a, b]) => fields[columns[variable]] >= a &&
                                       fields[columns[variable]] <= b));
        const base = baseInput(row.base);
        const search = nearest.NearbyConditions({ spawn: patternWorkers(terval, answers),
                                                  parallel: 4 });
        const found = await search.start(base, 120000);
        expect(`búsqueda: ${row.por_que}`, nearest.nearbyText(base, found), row.texto);
    }
    console.log(`${count} checks, ${failures} failed`);
    process.exit(failures ? 1 : 0);
}

main().catch((error) => {
    console.log(error);
    process.exit(1);
});
