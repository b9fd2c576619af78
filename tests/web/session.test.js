// The lab session in the page: deviations and marks, the session file both ways with the
// desktop's session code, its refusals, and the session kept in the browser's storage.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync } = require("child_process");
// The page's scripts with the rules core, started before the first test.
let terval, s;
test.before(async () => {
    terval = await require("./load")();
    s = terval.session;
});

const input = {
    t1: 25,
    tamb: 25,
    pamb: 695.38560000000123,
    pressure: 10,
    level: 73,
    rotameter: 12,
    method: 1,
    unit: 2,
};
const results = {
    t2: 31.25,
    t3: 96.85,
    t4: 101.5,
    t5: 96.85,
    t6: 29.75,
    flowEvap: 0.0123456,
    flowCond: 0.0021234,
};

// The desktop's session code, through the loader program of this build.
function desktop(...args) {
    const loader = process.env.TERVAL_SESSION_LOADER;
    if (!loader) throw new Error("TERVAL_SESSION_LOADER must name the session loader");
    const r = spawnSync(loader, args, { encoding: "utf8" });
    return { code: r.status, text: r.stdout };
}
function desktopReads(text) {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "terval-ses-")), "s.json");
    fs.writeFileSync(file, text);
    const out = desktop("leer", file);
    fs.rmSync(path.dirname(file), { recursive: true });
    return out;
}

test("deviations: K for temperatures, % of the measured value for flows; marks beyond 2 K, 10 %", () => {
    const row = {
        results,
        measured: { T2: 29.25, T3: 98.85, T4: 99.4, Mevap: 0.011, Mcond: 0.002 },
    };
    const cases = [
        // [quantity, deviation, large]
        [0, 2, false], // exactly 2 K is not beyond
        [1, -2, false],
        [2, 2.1, true],
        [3, null], // not measured
        [5, 12.2327272727273, true],
        [6, 6.17, false],
    ];
    for (const [q, expected, large] of cases) {
        const d = s.deviation(row, q);
        if (expected === null) {
            assert.strictEqual(d, null, s.quantities[q]);
            continue;
        }
        assert.ok(Math.abs(d - expected) < 1e-9, s.quantities[q] + ": " + d);
        assert.strictEqual(s.isLarge(q, d), large, s.quantities[q]);
    }
    // A flow measured as 0 has no deviation in %.
    assert.strictEqual(s.deviation({ results, measured: { Mcond: 0 } }, 6), null);
    assert.strictEqual(s.isLarge(5, 10), false);
    assert.strictEqual(s.isLarge(5, -10.01), true);
});

function pageSession() {
    const session = s.newSession();
    session.group = { name: "Grupo 3 (mañana)", students: ["Ana Pérez", "Luis Gil"] };
    const time = new Date(2026, 4, 4, 10, 15, 30, 700);
    const first = s.addRun(session, input, results, time);
    first.measured.T2 = 30.5;
    first.measured.Mevap = 0.011;
    first.note = "caudal inestable, válvula «B»";
    s.addRun(
        session,
        Object.assign({}, input, { t1: 300, unit: 1, method: 0 }),
        results,
        new Date(time.getTime() + 600000),
        "directa"
    );
    return session;
}
const plain = (session) =>
    session.rows.map((r) => ({
        time: r.time,
        input: r.input,
        results: r.results,
        solution: r.solution,
        measured: r.measured,
        note: r.note,
    }));

test("a run is kept as it was sent, at whole seconds with the offset from UTC", () => {
    const row = pageSession().rows[0];
    assert.strictEqual(row.input.pamb, 695.385600000001);
    assert.match(row.time, /^2026-05-04T10:15:30(Z|[+-]\d\d:\d\d)$/);
    assert.notStrictEqual(terval.core.fileTime(row.time), null);
});

test("a file's times are read as the desktop reads them, and written as it writes them", () => {
    const cases = [
        ["2026-05-04 10:15+0200", "2026-05-04T10:15:00+02:00"],
        ["2026-05-04T10:15:30.999-00:00", "2026-05-04T10:15:30Z"],
        ["2024-12-31T24:00:00Z", "2025-01-01T00:00:00Z"], // 24:00 is the next day
        ["2026-02-29T10:15:30Z", null], // no such day
        ["2026-05-04T10:15:30+2:00", null],
    ];
    for (const [text, written] of cases)
        assert.strictEqual(terval.core.fileTime(text), written, text);
});

test("a session written by the page opens in the desktop, and the desktop's in the page", () => {
    const session = pageSession();
    const desktopCopy = desktopReads(s.toJson(session));
    assert.strictEqual(desktopCopy.code, 0, desktopCopy.text);
    const back = s.fromJson(desktopCopy.text);
    assert.ok(back.session, back.problem);
    // The desktop may write the time in another form of the same instant.
    const instant = (rows) => rows.map((r) => Object.assign(r, { time: Date.parse(r.time) }));
    assert.deepStrictEqual(instant(plain(back.session)), instant(plain(session)));
    assert.deepStrictEqual(back.session.group, {
        name: "Grupo 3 (mañana)",
        students: ["Ana Pérez", "Luis Gil"],
        history: [],
    });

    const made = desktop("ejemplo");
    assert.strictEqual(made.code, 0);
    const read = s.fromJson(made.text);
    assert.ok(read.session, read.problem);
    assert.deepStrictEqual(read.session.group, {
        name: "Grupo 3",
        students: ["Ana Pérez", "Luis Gil"],
        history: [{ time: "2026-05-04T10:15:30+02:00", students: ["Ana Pérez", "Luis Gil"] }],
    });
    const sent = Object.assign({}, input, { pamb: 695.385600000001 });
    assert.deepStrictEqual(plain(read.session), [
        {
            time: "2026-05-04T10:15:30+02:00",
            input: sent,
            results,
            solution: "iterativa",
            measured: { T2: 30.5, Mevap: 0.011 },
            note: "caudal inestable, válvula «B»",
        },
        {
            time: "2026-05-04T10:25:30+02:00",
            input: Object.assign({}, sent, { t1: 300, unit: 1, method: 0 }),
            results,
            solution: "directa",
            measured: {},
            note: "",
        },
    ]);
});

test("a desktop session made under a practice keeps its title, checksum and marks in the page", () => {
    const made = desktop("ejemplo");
    const file = JSON.parse(made.text);
    const practice = { titulo: "Práctica 4: caudal", sha256: "a".repeat(64) };
    assert.deepStrictEqual(file.practica, practice);
    assert.strictEqual(file.ejecuciones[0].dentroDeRangos, undefined);
    assert.strictEqual(file.ejecuciones[1].dentroDeRangos, false);
    const read = s.fromJson(made.text);
    assert.ok(read.session, read.problem);
    read.session.rows[1].measured.T2 = 30;
    s.addRun(read.session, input, results, new Date(2026, 4, 4, 11, 0, 0));
    const again = JSON.parse(s.toJson(read.session));
    assert.deepStrictEqual(again.practica, practice);
    assert.strictEqual(again.ejecuciones[1].dentroDeRangos, false);
    // A run of the page, which has no practices, says nothing of one.
    assert.strictEqual(again.ejecuciones[2].dentroDeRangos, undefined);
    // And the desktop reads back what the page wrote, and keeps them as well.
    const back = desktopReads(s.toJson(read.session));
    assert.strictEqual(back.code, 0, back.text);
    const desktopAgain = JSON.parse(back.text);
    assert.deepStrictEqual(desktopAgain.practica, practice);
    assert.deepStrictEqual(
        desktopAgain.ejecuciones.map((r) => r.dentroDeRangos),
        [undefined, false, undefined]
    );
});

test("entries the page does not read are written back as they were", () => {
    const file = JSON.parse(s.toJson(pageSession()));
    file.profesor = { nombre: "R. Ibáñez" };
    file.ejecuciones[0].solucion = "directa";
    file.ejecuciones[0].entrada.presionReal = 1.2;
    file.ejecuciones[0].medido.T7 = 3;
    const read = s.fromJson(JSON.stringify(file));
    read.session.rows[0].measured.T3 = 97;
    delete read.session.rows[0].measured.T2;
    const again = JSON.parse(s.toJson(read.session));
    assert.deepStrictEqual(again.profesor, file.profesor);
    assert.deepStrictEqual(again.grupo, {
        nombre: "Grupo 3 (mañana)",
        alumnos: ["Ana Pérez", "Luis Gil"],
    });
    assert.strictEqual(again.ejecuciones[0].solucion, "directa");
    assert.strictEqual(again.ejecuciones[0].entrada.presionReal, 1.2);
    assert.deepStrictEqual(again.ejecuciones[0].medido, { Mevap: 0.011, T3: 97, T7: 3 });
});

// Every change of a group's students is kept with its time, by the page as by the desktop; a
// name typed another way is the same group; the history and the group's entries the page does
// not read go both ways unchanged.
test("the students' history is kept, written back and read by both faces", () => {
    const session = s.newSession();
    session.group = { name: "Grupo A", students: ["Ana"], history: [] };
    session.kept = { grupo: { aula: "B2" } };
    s.setGroup(
        session,
        { name: "Grupo A", students: ["Ana", "Luis"] },
        new Date(2026, 4, 4, 11, 0, 0)
    );
    assert.ok(s.sameGroupName("GRUPO  a", "Grupo A"));
    assert.ok(!s.sameGroupName("G1", "grupo1"));
    assert.ok(s.sameGroupName("Grupo ⑴", "grupo (1)"));
    const text = s.toJson(session);
    const file = JSON.parse(text);
    assert.strictEqual(file.grupo.aula, "B2");
    assert.deepStrictEqual(file.grupo.historial[0], { alumnos: ["Ana"] });
    assert.deepStrictEqual(file.grupo.historial[1].alumnos, ["Ana", "Luis"]);
    assert.match(file.grupo.historial[1].hora, /^2026-05-04T11:00:00(Z|[+-]\d\d:\d\d)$/);
    const copy = desktopReads(text);
    assert.strictEqual(copy.code, 0, copy.text);
    // The desktop may write the time in another form of the same instant.
    const instants = (t) =>
        JSON.parse(t).grupo.historial.map((c) =>
            Object.assign(c, c.hora ? { hora: Date.parse(c.hora) } : {})
        );
    assert.deepStrictEqual(instants(copy.text), instants(text));
    assert.strictEqual(JSON.parse(copy.text).grupo.aula, "B2");
    const back = s.fromJson(text).session;
    s.setGroup(back, { name: "Grupo A", students: ["Ana", "Luis"] }); // unchanged
    assert.strictEqual(s.toJson(back), text);
    const bad = JSON.parse(text);
    bad.grupo.historial[1].hora = "ayer";
    assert.match(desktopReads(JSON.stringify(bad)).text, /historial de los alumnos/);
    assert.match(s.fromJson(JSON.stringify(bad)).problem, /historial de los alumnos/);
});

// The table of numbers of every export that the desktop's tests read too.
const exportCases = JSON.parse(
    fs.readFileSync(path.join(__dirname, "..", "shared", "casos.json"), "utf8")
).exportaciones;
const dataDir = path.join(__dirname, "..", "..", "data");

// A CSV document of this program as rows of cells (none of these cells is quoted).
function csvCells(bytes, separator) {
    return Buffer.from(bytes)
        .toString("utf8")
        .replace(/^\uFEFF/, "")
        .split("\r\n")
        .filter((line) => line !== "")
        .map((line) => line.split(separator));
}
function cellUnder(rows, title, run) {
    const c = rows[0].indexOf(title);
    return c < 0 ? "(sin columna)" : rows[run][c];
}

test("the session's and the study's CSV write each quantity as the window shows it", () => {
    assert.strictEqual(
        terval.core.loadDensity(fs.readFileSync(path.join(dataDir, "bd.txt"), "latin1")),
        ""
    );
    const read = s.fromJson(JSON.stringify(exportCases.sesion));
    assert.ok(read.session, read.problem);
    // A study of the same points.
    const points = read.session.rows.map((row) => ({
        input: row.input,
        finished: true,
        outcome: { outcome: "ok", exitCode: 0, results: row.results, solution: row.solution },
    }));
    for (const [dialect, separator] of [
        ["coma", ";"],
        ["punto", ","],
    ]) {
        const session = csvCells(s.sessionCsv(read.session, dialect), separator);
        const study = csvCells(terval.core.studyCsv(points, 2, dialect), separator);
        for (const cell of exportCases.celdas) {
            const why = cell.por_que + " (" + dialect + ")";
            assert.strictEqual(
                cellUnder(session, cell.sesion, cell.ejecucion),
                cell[dialect],
                "CSV de la sesión: " + why
            );
            if (cell.estudio !== null)
                assert.strictEqual(
                    cellUnder(study, cell.estudio, cell.ejecucion),
                    cell[dialect],
                    "CSV del estudio: " + why
                );
        }
    }
});

test("the session's CSV says where T4 is the saturation temperature, as the desktop's", () => {
    const session = JSON.parse(JSON.stringify(exportCases.sesion));
    // T4 the saturation temperature, as the engine writes it for want of superheating.
    session.ejecuciones[1].simulado.T4 = session.ejecuciones[1].simulado.T3;
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "terval-ses-"));
    const file = path.join(dir, "s.json");
    fs.writeFileSync(file, JSON.stringify(session));
    const read = s.fromJson(JSON.stringify(session));
    for (const dialect of ["coma", "punto"]) {
        const page = Buffer.from(s.sessionCsv(read.session, dialect));
        const loader = spawnSync(process.env.TERVAL_SESSION_LOADER, [
            "csv",
            file,
            dataDir,
            dialect,
        ]);
        assert.strictEqual(loader.status, 0);
        assert.ok(page.equals(loader.stdout), page.toString() + "\n" + loader.stdout.toString());
        const rows = csvCells(page, dialect === "coma" ? ";" : ",");
        const column = rows[0].indexOf("T4 sin sobrecalentamiento (sí: T4 = T3)");
        assert.deepStrictEqual(rows.map((r) => r[column]).slice(1), ["no", "sí"]);
    }
    fs.rmSync(dir, { recursive: true });
});

test("the same run again within 5 s repeats the last one; later or other inputs do not", () => {
    const session = s.newSession();
    const at = new Date(2026, 4, 4, 10, 15, 30, 200);
    assert.strictEqual(s.repeatsLastRun(session, input, at), false);
    s.addRun(session, input, results, at);
    const later = (seconds) => new Date(at.getTime() + seconds * 1000 + 700);
    const cases = [
        // [why, input, seconds after the last run, repeats]
        ["the same inputs at once", input, 0, true],
        ["5 s after: still the same press", input, 5, true],
        ["6 s after: a run of its own", input, 6, false],
        ["another method", Object.assign({}, input, { method: 0 }), 1, false],
        [
            "the same value in another unit is another PASS.txt",
            Object.assign({}, input, { t1: 298.15, unit: 1 }),
            1,
            false,
        ],
        ["a time before the last run (the clock set back)", input, -2, false],
    ];
    for (const [why, i, seconds, repeats] of cases)
        assert.strictEqual(s.repeatsLastRun(session, i, later(seconds)), repeats, why);
});

test("damaged, foreign and later-version files are refused as the desktop refuses them", () => {
    const good = JSON.parse(s.toJson(pageSession()));
    const edit = (change) => {
        const f = JSON.parse(JSON.stringify(good));
        change(f);
        return JSON.stringify(f, null, 1);
    };
    const run = (change) => edit((f) => change(f.ejecuciones[1]));
    const badTime =
        "no tiene una hora válida (ISO 8601 con la fecha, la hora y la diferencia " +
        "con UTC, como 2026-05-04T10:15:30+02:00).";
    const cases = [
        // Not JSON: where the fault is, by line and column (in characters).
        [
            '{"formato": "TERVAL SIMULATOR, sesión de laboratorio", "version": 1, "ejec',
            "no es un archivo JSON válido (un texto sin cerrar: falta la comilla del final, en la " +
                "línea 1, columna 75).",
        ],
        [
            '{\n    "formato": "TERVAL SIMULATOR, sesión de laboratorio",\n    "version": 1,\n' +
                '    "ejecuciones": [\n        {"hora": nada}\n    ]\n}\n',
            "no es un archivo JSON válido (un valor que no es de JSON (los textos van entre " +
                "comillas dobles), en la línea 5, columna 19).",
        ],
        ["[1, 2]", "no es un archivo de sesión de laboratorio del simulador."],
        [
            edit((f) => {
                f.formato = "Hoja de cálculo";
            }),
            "no es un archivo de sesión de laboratorio del simulador.",
        ],
        [
            edit((f) => {
                f.version = 2;
            }),
            "es de una versión del formato que este programa no conoce (2).",
        ],
        [
            edit((f) => {
                f.version = "1";
            }),
            "es de una versión del formato que este programa no conoce (sin número).",
        ],
        [
            edit((f) => {
                delete f.ejecuciones;
            }),
            "no tiene la lista de ejecuciones.",
        ],
        [
            edit((f) => {
                f.grupo = "Grupo 3";
            }),
            'no tiene el nombre del grupo ("grupo": {"nombre": ...}).',
        ],
        [
            edit((f) => {
                f.grupo.nombre = " ";
            }),
            'no tiene el nombre del grupo ("grupo": {"nombre": ...}).',
        ],
        [
            edit((f) => {
                f.grupo.alumnos = "Ana";
            }),
            "no tiene la lista de alumnos del grupo como lista de textos.",
        ],
        [
            edit((f) => {
                f.grupo.alumnos = ["Ana", 3];
            }),
            "tiene en la lista de alumnos algo que no es un texto.",
        ],
        [
            edit((f) => {
                f.ejecuciones[1] = 7;
            }),
            "la ejecución 2 no es un apartado de la lista.",
        ],
        [
            run((r) => {
                r.hora = "ayer";
            }),
            "la ejecución 2 " + badTime,
        ],
        [
            run((r) => {
                r.hora = "2026-05-04T10:15:30";
            }),
            "la ejecución 2 " + badTime,
        ],
        [
            run((r) => {
                r.hora = "2026-05-04";
            }),
            "la ejecución 2 " + badTime,
        ],
        // Values only a hand could have written: each input is held to the window's range.
        [
            run((r) => {
                r.entrada.T1 = -1e308;
            }),
            "la ejecución 2 tiene «T1» = -1e308, fuera de lo que admite la ventana " +
                "(de 293.15 a 370.99 K).",
        ],
        [
            run((r) => {
                r.entrada.T1 = 19.99;
                r.entrada.unidadT1 = "ºC";
            }),
            "la ejecución 2 tiene «T1» = 19.99, fuera de lo que admite la ventana (de 20 a 97.84 ºC).",
        ],
        [
            run((r) => {
                r.entrada.T1 = 208.2;
                r.entrada.unidadT1 = "ºF";
            }),
            "la ejecución 2 tiene «T1» = 208.2, fuera de lo que admite la ventana " +
                "(de 68 a 208.112 ºF).",
        ],
        [
            run((r) => {
                r.entrada.Tamb = 51;
            }),
            "la ejecución 2 tiene «Tamb» = 51, fuera de lo que admite la ventana (de 0 a 50 ºC).",
        ],
        [
            run((r) => {
                r.entrada.Pamb = 0;
            }),
            "la ejecución 2 tiene «Pamb» = 0, fuera de lo que admite la ventana (de 400 a 800 mmHg).",
        ],
        [
            run((r) => {
                r.entrada.presion = 0;
            }),
            "la ejecución 2 tiene «presion» = 0, fuera de lo que admite la ventana " +
                "(mayor que 0 y de hasta 211 psig).",
        ],
        [
            run((r) => {
                r.entrada.nivel = 2.5e-9 - 1;
            }),
            "la ejecución 2 tiene «nivel» = -0.9999999975, fuera de lo que admite la ventana " +
                "(mayor que 0 y de hasta 147 cm).",
        ],
        [
            run((r) => {
                r.entrada.nivel = 0;
            }),
            "la ejecución 2 tiene «nivel» = 0, fuera de lo que admite la ventana " +
                "(mayor que 0 y de hasta 147 cm).",
        ],
        [
            run((r) => {
                r.entrada.rotametro = 30.5;
            }),
            "la ejecución 2 tiene «rotametro» = 30.5, fuera de lo que admite la ventana " +
                "(de 3 a 30 GPM).",
        ],
        [
            run((r) => {
                delete r.entrada;
            }),
            "la ejecución 2 no tiene el apartado «entrada».",
        ],
        [
            run((r) => {
                r.entrada.nivel = "73";
            }),
            "la ejecución 2 no tiene un número en «nivel».",
        ],
        [
            run((r) => {
                r.entrada.unidadT1 = "C";
            }),
            "la ejecución 2 no tiene una unidad de T1 válida (K, ºC o ºF).",
        ],
        [
            run((r) => {
                r.entrada.metodo = "otra";
            }),
            "la ejecución 2 no tiene un método válido (nueva o bibliografica).",
        ],
        [
            run((r) => {
                delete r.simulado.Mcond;
            }),
            "la ejecución 2 no tiene un número en «Mcond».",
        ],
        [
            run((r) => {
                r.medido.T4 = null;
            }),
            "la ejecución 2 no tiene un número en «T4».",
        ],
        [
            run((r) => {
                delete r.medido;
            }),
            "la ejecución 2 no tiene el apartado «medido».",
        ],
        [
            run((r) => {
                r.nota = 5;
            }),
            "la ejecución 2 tiene una nota que no es un texto.",
        ],
        [
            run((r) => {
                r.solucion = "otra";
            }),
            "la ejecución 2 no tiene una solución válida (iterativa o directa).",
        ],
    ];
    for (const [text, problem] of cases) {
        const page = s.fromJson(text);
        const mine = desktopReads(text);
        assert.strictEqual(mine.code, 1, text);
        assert.strictEqual(page.problem, problem);
        assert.strictEqual(mine.text, problem);
    }
});

// A stand-in for the page's localStorage.
function storage(failWrites) {
    const items = new Map();
    return {
        items,
        get length() {
            return items.size;
        },
        key: (i) => Array.from(items.keys())[i] ?? null,
        getItem: (k) => (items.has(k) ? items.get(k) : null),
        setItem: (k, v) => {
            if (failWrites) throw new Error("QuotaExceededError");
            items.set(k, String(v));
        },
        removeItem: (k) => items.delete(k),
    };
}

test("the session kept in the browser: restored, a damaged one set aside, a failed save told", () => {
    const store = storage(false);
    assert.deepStrictEqual(s.loadStored(store), { session: s.newSession() });
    const session = pageSession();
    assert.strictEqual(s.saveStored(store, session), "");
    assert.deepStrictEqual(plain(s.loadStored(store).session), plain(session));
    assert.strictEqual(
        s.groupLine(s.loadStored(store).session.group),
        "Grupo 3 (mañana) (Ana Pérez, Luis Gil)"
    );

    store.items.set(s.storageKey, '{"formato": "otra cosa"}');
    const damaged = s.loadStored(store, new Date(2026, 0, 2, 3, 4, 5), s.storageKey);
    assert.deepStrictEqual(damaged.session.rows, []);
    assert.match(damaged.problem, /^La sesión guardada en el navegador no es un archivo de sesión/);
    assert.strictEqual(store.items.get(damaged.setAside), '{"formato": "otra cosa"}');
    assert.ok(damaged.setAside.startsWith(s.storageKey + "-no-leido-2026-01-02T03:04:05"));

    const full = storage(true);
    assert.match(s.saveStored(full, session), /^No se pudo guardar la sesión en el navegador/);
});

test("each group's session under a key named as the desktop names the group's file", () => {
    for (const name of [
        "Grupo Ñandú 3",
        " grupo  ñandu-3 ",
        "../..",
        "Grupo 3 (mañana)",
        "Équipe Ç/2",
        "Ωμάδα",
        "GRUPO_A1",
        "año 2º",
        "ﬁnal",
    ]) {
        const file = desktop("archivo", name).text.trim();
        assert.strictEqual("sesion-grupo-" + s.groupKey(name) + ".json", file, name);
    }
    assert.strictEqual(
        s.keyOf({ name: "Grupo Ñandú 3", students: [] }),
        "terval-simulator/sesion-grupo-grupo-nandu-3"
    );
    assert.strictEqual(s.keyOf(s.newSession().group), s.storageKey);
});

test("two groups keep their runs apart; the session without a group stays where it was", () => {
    const store = storage(false);
    const ungrouped = s.newSession();
    s.addRun(ungrouped, input, results, new Date(2026, 0, 2, 9, 0, 0));
    assert.strictEqual(s.saveStored(store, ungrouped), "");
    const a = Object.assign(s.newSession(), { group: { name: "Grupo A", students: ["Ana"] } });
    const b = Object.assign(s.newSession(), { group: { name: "Grupo B", students: [] } });
    for (let i = 0; i < 2; i++) s.addRun(a, input, results, new Date(2026, 0, 2, 10, i, 0));
    s.addRun(b, input, results, new Date(2026, 0, 2, 11, 0, 0));
    assert.strictEqual(s.saveStored(store, a), "");
    assert.strictEqual(s.saveStored(store, b), "");
    // A reload opens the session last saved, and each key its own runs.
    assert.strictEqual(s.loadStored(store).session.group.name, "Grupo B");
    assert.strictEqual(s.loadStored(store, undefined, s.keyOf(a.group)).session.rows.length, 2);
    assert.strictEqual(s.loadStored(store, undefined, s.storageKey).session.rows.length, 1);
    assert.deepStrictEqual(
        s.knownGroups(store).map((g) => [g.name, g.students]),
        [
            ["Grupo A", ["Ana"]],
            ["Grupo B", []],
        ]
    );
    // A session a group's key holds for another name, or a damaged one, is no known group.
    store.items.set(s.groupKeyPrefix + "otro", store.items.get(s.keyOf(a.group)));
    store.items.set(s.groupKeyPrefix + "roto", "{");
    assert.strictEqual(s.knownGroups(store).length, 2);
    // The session in use gone, the page opens the session without a group.
    store.items.delete(s.keyOf(b.group));
    assert.strictEqual(s.loadStored(store).session.rows.length, 1);
    // A full storage is said plainly.
    assert.match(
        s.saveStored(storage(true), a),
        /^No se pudo guardar la sesión en el navegador \(QuotaExceededError\)/
    );
});

test("the session kept before groups had keys of their own is found again", () => {
    // Without a group: where it was, and the session in use.
    const store = storage(false);
    const old = s.newSession();
    s.addRun(old, input, results, new Date(2026, 0, 2, 9, 0, 0));
    store.items.set(s.storageKey, s.toJson(old));
    assert.strictEqual(s.loadStored(store).session.rows.length, 1);
    assert.deepStrictEqual(Array.from(store.items.keys()), [s.storageKey]);
    // With a group: moved to its group's key, as the session in use.
    const named = Object.assign(s.newSession(), { group: { name: "Grupo 4", students: [] } });
    s.addRun(named, input, results, new Date(2026, 0, 2, 9, 0, 0));
    const text = s.toJson(named);
    store.items.set(s.storageKey, text);
    assert.strictEqual(s.loadStored(store).session.group.name, "Grupo 4");
    assert.strictEqual(store.items.get(s.keyOf(named.group)), text);
    assert.strictEqual(store.items.has(s.storageKey), false);
    assert.strictEqual(s.loadStored(store).session.rows.length, 1);
    // A move that cannot be written leaves it where it was.
    const full = storage(true);
    full.items.set(s.storageKey, text);
    assert.strictEqual(s.loadStored(full).session.group.name, "Grupo 4");
    assert.strictEqual(full.items.get(s.storageKey), text);
});
