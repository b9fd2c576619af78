// The page's rules against the table of cases that the desktop window's tests read too: the
// checks of a run and their messages, the barometer correction, the flow beside the rotameter
// and the ambient pressure of a plot's title, the numbers shown, the
// messages of an engine run without results, the sentence of where the model answers near a
// refused run (from what a search tried, and after a whole search), the scales it searches, the
// values a quick scan tries, a study's points and CSV rows, what a results file reads as and
// whether it echoes the inputs sent, and the marks of the condenser's solution and of T4.
//
//     node test_rules.js TREE
"use strict";
const fs = require("fs");
const path = require("path");
const load = require("./load");
const { columns, designPoint, patternWorkers } = require("./standin");

const top = process.argv[2];
const cases = JSON.parse(fs.readFileSync(path.join(top, "tests", "shared", "casos.json"), "utf8"));

// The page's scripts with the rules core, as the page has them once started.
async function main() {
    const terval = await load();
    const { core, nearest, scan, studyRun } = terval;
    const tables = core.loadTables(
        fs.readFileSync(path.join(top, "data", "temperatura.txt"), "utf8"),
        fs.readFileSync(path.join(top, "data", "latitud.txt"), "utf8")
    );
    // The unit codes of the list's entries, by their names.
    const unitCodes = {};
    for (const [code, name] of Object.entries(core.unitNames())) unitCodes[name] = Number(code);

    let failures = 0,
        count = 0;
    function expect(what, got, wanted) {
        count++;
        if (got !== wanted) {
            failures++;
            console.log(
                `FAIL ${what}\n  got    ${JSON.stringify(got)}\n  wanted ${JSON.stringify(wanted)}`
            );
        }
    }

    for (const row of cases.entradas) {
        const b = Object.assign({}, cases.base, row.cajas);
        const r = core.checkRun(
            {
                TextPress: b.TextPress,
                TextNivel: b.TextNivel,
                TextT1: b.TextT1,
                unit: unitCodes[b.ListT1] || null,
                rotameter: b.rotametro,
                TextTamb: b.TextTamb,
                TextPamb: b.TextPamb,
                method: b.metodo === "OpCOCO" ? 1 : 0,
            },
            tables
        );
        if (row.aviso !== undefined) {
            expect(`${row.por_que}: AVISO`, r.message, row.aviso);
            if (row.TextPambc !== undefined)
                expect(
                    `${row.por_que}: TextPambc emptied`,
                    r.correctionRefused ? "" : "unchanged",
                    row.TextPambc
                );
        } else {
            expect(`${row.por_que}: PASS.txt`, r.input && core.passFileContents(r.input), row.pass);
            expect(
                `${row.por_que}: TextPambc`,
                r.input && core.shownNumber(r.corrected),
                row.TextPambc
            );
        }
    }
    for (const row of cases.barometro) {
        const v = core.correctedPressure(tables, row.Tamb, row.Pamb);
        expect(
            `barómetro ${row.Tamb} ºC, ${row.Pamb} mmHg`,
            v === null ? null : core.shownNumber(v),
            row.corregida
        );
    }
    // The flow beside the rotameter, as the window asks for it.
    expect(
        "bd.txt",
        core.loadDensity(fs.readFileSync(path.join(top, "data", "bd.txt"), "latin1")),
        ""
    );
    for (const row of cases.caudales)
        expect(
            `caudal: ${row.por_que}`,
            core.flowNote(row.rotametro, unitCodes[row.ListT1] || null, row.TextT1).text,
            row.texto
        );
    for (const row of cases.presion_en_titulo)
        expect(
            `presión en un título: ${row.valor}`,
            core.shownNumber(core.flowShown(row.valor)),
            row.texto
        );
    for (const row of cases.mostrados)
        expect(`mostrado ${row.expresion}`, core.shownNumber(row.valor), row.texto);
    for (const row of cases.citados)
        expect(`citado: ${row.por_que}`, core.quotedNumber(row.valor), row.texto);
    for (const row of cases.resultados)
        expect(
            `resultado ${row.valor} con ${row.decimales} decimales`,
            core.shownResult(row.valor, row.decimales),
            row.texto
        );
    for (const row of cases.salidas) {
        const outcome =
            row.tiempo_agotado_ms !== undefined
                ? { outcome: "timedOut", timeLimitMs: row.tiempo_agotado_ms }
                : row.ajenos
                  ? { outcome: "foreign" }
                  : { outcome: "failed", exitCode: row.salida, engineMessage: row.detalle };
        expect(`salida ${JSON.stringify(row)}`, core.outcomeMessage(outcome), row.aviso);
    }

    // A run's results as the page holds them, from a row's T2 to Mcond and its solution.
    function resultsOf(r, solution) {
        return {
            t2: r.T2,
            t3: r.T3,
            t4: r.T4,
            t5: r.T5,
            t6: r.T6,
            flowEvap: r.Mevap,
            flowCond: r.Mcond,
            solution,
        };
    }

    // The study's base case of the shared cases, with a row's changes of T1 and its unit.
    function studyBase(changes) {
        const c = changes || {};
        return {
            ...designPoint,
            t1: c.t1 !== undefined ? c.t1 : designPoint.t1,
            unit: c.unidad !== undefined ? c.unidad : designPoint.unit,
        };
    }
    const variedField = { t1: "t1", presion: "pressure", nivel: "level", rotametro: "rotameter" };
    for (const row of cases.estudios) {
        const plan = Object.assign({ base: studyBase(row.base) }, row.plan);
        const what = `estudio: ${row.por_que}`;
        const read = core.studyInputs(plan);
        expect(`${what}: aviso`, read.problem || "", row.aviso || "");
        const inputs = read.inputs || [];
        const values = inputs.map((i) => i[variedField[row.plan.variable]]);
        if (row.valores)
            expect(`${what}: valores`, JSON.stringify(values), JSON.stringify(row.valores));
        if (row.cuantos !== undefined) {
            expect(`${what}: cuántos`, values.length, row.cuantos);
            expect(
                `${what}: primeros`,
                JSON.stringify(values.slice(0, 3)),
                JSON.stringify(row.primeros)
            );
            expect(`${what}: último`, values[values.length - 1], row.ultimo);
        }
        if (row.metodos)
            expect(
                `${what}: métodos`,
                JSON.stringify(inputs.map((i) => i.method)),
                JSON.stringify(row.metodos)
            );
        if (row.nota !== undefined)
            expect(`${what}: nota`, core.studyValuesNote(plan, row.coma ? "," : "."), row.nota);
    }
    {
        core.loadDensity(fs.readFileSync(path.join(top, "data", "bd.txt"), "utf8"));
        const table = cases.filas_estudio;
        const points = table.puntos.map((row) => {
            const input = Object.assign(studyBase(row.entrada), {
                rotameter: row.entrada.rotametro,
                method: row.entrada.metodo,
            });
            const r = row.resultados;
            const outcome =
                row.fin === "ok"
                    ? {
                          outcome: "ok",
                          exitCode: 0,
                          results: resultsOf(r, row.solucion),
                      }
                    : row.fin.startsWith("salida ")
                      ? { outcome: "failed", exitCode: Number(row.fin.slice(7)) }
                      : row.fin === "cancelado"
                        ? { outcome: "cancelled" }
                        : null;
            return { input, finished: row.fin === "ok" || row.fin.startsWith("salida "), outcome };
        });
        for (const [key, unit, dialect] of [
            ["coma", 2, "coma"],
            ["punto", 2, "punto"],
            ["kelvin", 1, "punto"],
        ]) {
            const csv = core.studyCsv(points, unit, dialect);
            expect(`filas del estudio (${key}): marca de orden`, csv.startsWith("\uFEFF"), true);
            const lines = csv.slice(1).split("\r\n");
            expect(`filas del estudio (${key}): cuántas`, lines.length, points.length + 2);
            if (key === "coma") expect("filas del estudio: cabecera", lines[0], table.cabecera);
            table.puntos.forEach((row, i) =>
                expect(`filas del estudio (${key}): ${row.por_que}`, lines[i + 1], row[key])
            );
        }
    }
    {
        // The sample results file as the page reads it: decoded from Windows-1252.
        const sample = new TextDecoder("windows-1252")
            .decode(
                fs.readFileSync(path.join(top, "tests", "desktop", "fixtures", "resultados.txt"))
            )
            .split("\n")
            .map((line) => line.replace(/\r/g, ""));
        for (const row of cases.ficheros_resultados) {
            let text = null;
            if (!row.sin_fichero) {
                let lines = sample.slice();
                for (const [at, line] of Object.entries(row.cambios || {}))
                    lines[Number(at) - 1] = line;
                if (row.lineas !== undefined) lines = lines.slice(0, row.lineas);
                text = lines.join(row.fin !== undefined ? row.fin : "\r\n");
            }
            const read = core.readResults(text);
            const what = `fichero de resultados: ${row.por_que}`;
            expect(`${what}: aviso`, read.message || "", row.aviso || "");
            if (read.message) continue;
            expect(
                `${what}: números`,
                JSON.stringify([
                    read.t2,
                    read.t3,
                    read.t4,
                    read.t5,
                    read.t6,
                    read.flowEvap,
                    read.flowCond,
                ]),
                JSON.stringify(row.resultados)
            );
            const e = read.echo;
            expect(
                `${what}: eco`,
                JSON.stringify([e.pressure, e.level, e.t1Celsius, e.rotameter, e.tamb, e.pamb]),
                JSON.stringify(row.eco)
            );
            if (Object.keys(row.cambios || {}).length === 0)
                for (const echo of cases.ecos) {
                    const s = echo.enviado;
                    const sent = Object.assign(studyBase(s), {
                        pressure: s.presion,
                        level: s.nivel,
                        rotameter: s.rotametro,
                        tamb: s.tamb,
                        pamb: s.pamb,
                    });
                    expect(`eco: ${echo.por_que}`, core.echoes(e, sent), echo.corresponde);
                }
        }
    }
    for (const row of cases.marcas) {
        const r = row.resultados;
        const results = resultsOf(r, row.solucion);
        expect(`marca: ${row.por_que}: T4`, core.t4WithoutSuperheating(results), row.t4);
        const said = core.solutionText(results);
        expect(`marca: ${row.por_que}: barra`, said.text, row.barra);
        expect(`marca: ${row.por_que}: ayuda`, said.tooltip, row.ayuda);
    }

    // The eight PASS.txt values of a row's base case.
    function baseInput(b) {
        return {
            t1: b.t1,
            tamb: 25,
            pamb: 695.3856,
            pressure: b.presion,
            level: 73,
            rotameter: b.rotametro,
            method: 1,
            unit: b.unidad,
        };
    }

    // What a row of "cercanas" says was tried for one condition: every value of its scale in the
    // row's stretches, answering where the row lists it.
    function triedValues(row, variable, unitCode) {
        const answering = row.responden[variable] || [];
        const scan = { values: [], answered: [], complete: false };
        for (const v of core.scaleValues(variable, unitCode))
            if ((row.probados[variable] || []).some(([a, b]) => v >= a - 1e-9 && v <= b + 1e-9)) {
                scan.values.push(v);
                scan.answered.push(answering.includes(v));
            }
        return scan;
    }

    for (const row of cases.cercanas) {
        const base = baseInput(row.base);
        const found =
            row.probados === null
                ? []
                : core.conditionsNearby().map((variable) => ({
                      variable,
                      scan: triedValues(row, variable, base.unit),
                  }));
        const text = core.nearbyText(base, found, row.coma ? "," : ".");
        expect(`cercanas: ${row.por_que}`, text, row.texto);
    }
    for (const row of cases.escalas) {
        const values = core.scaleValues(row.variable, row.unidad);
        const what = `escala de ${row.variable} (unidad ${row.unidad})`;
        expect(`${what}: cuántos`, values.length, row.cuantos);
        expect(
            `${what}: primeros`,
            JSON.stringify(values.slice(0, 3)),
            JSON.stringify(row.primeros)
        );
        expect(`${what}: último`, values[values.length - 1], row.ultimo);
    }

    for (const row of cases.exploraciones) {
        const result = await new Promise((resolve) => {
            const answers = (fields) =>
                row.responden.some(
                    ([a, b]) =>
                        fields[columns[row.variable]] >= a && fields[columns[row.variable]] <= b
                );
            const spawn = patternWorkers(terval, answers);
            const runner = studyRun.StudyRun({ spawn, parallel: 4 });
            scan.RangeScan({ runner, onFinished: resolve }).start({
                base: baseInput(row.base),
                variable: row.variable,
                points: row.puntos,
                timeLimitMs: 60000,
            });
        });
        expect(`exploración: ${row.por_que}: completa`, result.complete, true);
        expect(`exploración: ${row.por_que}: probados`, result.values.length, row.probados);
        expect(
            `exploración: ${row.por_que}: tramos`,
            JSON.stringify(core.answeringStretches(result).map((r) => [r.from, r.to])),
            JSON.stringify(row.tramos)
        );
        expect(`exploración: ${row.por_que}: frase`, core.scanText(result, "."), row.frase);
    }
    // The whole search around each row's run, with stand-in workers that answer exactly when
    // the condition that changes lies in one of the row's stretches.
    for (const row of cases.busquedas) {
        const answers = (fields) =>
            Object.entries(row.responden).some(([variable, stretches]) =>
                stretches.some(
                    ([a, b]) => fields[columns[variable]] >= a && fields[columns[variable]] <= b
                )
            );
        const base = baseInput(row.base);
        const search = nearest.NearbyConditions({
            spawn: patternWorkers(terval, answers),
            parallel: 4,
        });
        const found = await search.start(base, 120000);
        expect(`búsqueda: ${row.por_que}`, core.nearbyText(base, found), row.texto);
    }
    // The step offered over a stretch, the nearest answering value of a scan, and the first
    // runs of the search around a refused run.
    for (const row of cases.pasos_ofrecidos)
        expect(
            `paso ofrecido: ${row.por_que}`,
            core.offeredStep(row.tramo, row.variable),
            row.paso
        );
    for (const row of cases.mas_cercanos) {
        const result = { values: row.valores, answered: row.responde, complete: true };
        expect(
            `más cercano: ${row.por_que}`,
            core.nearestAnswering(result, row.valor),
            row.cercano
        );
    }
    for (const row of cases.primeras_busquedas) {
        const start = core.nearbyStart(row.entrada, null, row.cuantas);
        core.nearbyFinish(start.search);
        const changes = start.inputs.map(
            (input) =>
                Object.keys(row.entrada)
                    .filter((k) => input[k] !== row.entrada[k])
                    .map((k) => [k, input[k]])[0]
        );
        expect(
            `primeras búsquedas: ${row.por_que}`,
            JSON.stringify(changes),
            JSON.stringify(row.cambios)
        );
    }
    // The checks of a JSON file a person edits: a key written twice, and where, said.
    expect(
        "clave repetida",
        core.duplicatedJsonKey('{"rangos": {"nivel": [1, 2], "nivel": 3}}'),
        "la clave «nivel» está escrita dos veces en «rangos»; cada clave va una vez."
    );
    expect("sin clave repetida", core.duplicatedJsonKey('{"a": {"b": 1}, "b": 2}'), "");
    expect("no UTF-8", core.utf8Problem("a\n\u00e1"), "");
    console.log(`${count} checks, ${failures} failed`);
    process.exit(failures ? 1 : 0);
}

main().catch((error) => {
    console.log(error);
    process.exit(1);
});
