// The laboratory session: every run of the page that gave results, with the values the group
// measured on the real unit beside the simulated ones. Its file is the desktop's session file
// (the same format and version, read with the same refusals), so that a session moves between
// the page and the desktop both ways; in the browser it is kept in the page's local storage.
(function (terval) {
    "use strict";

    const fileFormat = "TERVAL SIMULATOR, sesión de laboratorio";
    const fileVersion = 1;

    // The seven quantities a run gives, in the table's order: their names in the file, and the
    // fields of the engine's results.
    const quantities = ["T2", "T3", "T4", "T5", "T6", "Mevap", "Mcond"];
    const resultFields = ["t2", "t3", "t4", "t5", "t6", "flowEvap", "flowCond"];
    // The inputs' keys in the file, in PASS.txt's order, and their fields.
    const inputKeys = ["T1", "Tamb", "Pamb", "presion", "nivel", "rotametro"];
    const inputFields = ["t1", "tamb", "pamb", "pressure", "level", "rotameter"];

    // A deviation is large beyond these: 2 K for a temperature, 10 % of the measured value for
    // a flow.
    const largeTemperatureDeviation = 2.0;
    const largeFlowDeviation = 10.0;

    function isFlow(q) {
        return q >= 5;
    }

    function simulatedValue(row, q) {
        return row.results[resultFields[q]];
    }

    // Simulated − measured: in K for a temperature, in % of the measured value for a flow;
    // null without a measured value (or for a flow measured as 0).
    function deviation(row, q) {
        const measured = row.measured[quantities[q]];
        if (measured === undefined || measured === null) return null;
        const difference = simulatedValue(row, q) - measured;
        if (!isFlow(q)) return difference;
        if (measured === 0) return null;
        return (difference / measured) * 100.0;
    }

    function isLarge(q, d) {
        return Math.abs(d) > (isFlow(q) ? largeFlowDeviation : largeTemperatureDeviation);
    }

    // A deviation as the table shows it: to 0.01 K, or to 0.1 % for a flow (halves away from
    // zero).
    function roundedDeviation(q, d) {
        const scale = isFlow(q) ? 10.0 : 100.0;
        return (Math.sign(d) * Math.round(Math.abs(d) * scale)) / scale;
    }

    // Runs named by their numbers in the table (indexes from 0), as a phrase: "la ejecución
    // 3", "las ejecuciones 1, 2 y 4".
    function runsPhrase(indexes) {
        const numbers = indexes.map((i) => String(i + 1));
        if (numbers.length <= 1) return numbers.length ? "la ejecución " + numbers[0] : "";
        const last = numbers.pop();
        return "las ejecuciones " + numbers.join(", ") + " y " + last;
    }

    // The report's paragraph on the model and the evaporator method of the runs.
    function modelParagraph(rows) {
        const runsOf = (method) => runsPhrase(rows.map((r, i) => [r, i])
            .filter(([r]) => (r.input.method === 1) === (method === 1)).map(([, i]) => i));
        const newMethod = runsOf(1), literature = runsOf(0);
        const method = !literature ? "con la nueva correlación"
            : !newMethod ? "con las ecuaciones bibliográficas"
            : "con la nueva correlación en " + newMethod + " y con las ecuaciones " +
              "bibliográficas en " + literature;
        return "Los valores simulados son los del modelo del equipo evaporador-condensador del " +
            "simulador: los balances de calor del condensador y, después, del evaporador, " +
            "resueltos por iteraciones de punto fijo anidadas. Las propiedades del agua y del " +
            "vapor se interpolan en tablas generadas a partir de las formulaciones de la IAPWS: " +
            "IAPWS-IF97 (formulación industrial de 1997) para las propiedades termodinámicas y " +
            "las formulaciones de la IAPWS para la viscosidad, la conductividad térmica y la " +
            "tensión superficial (véase data/README.md). El evaporador se calculó " + method + ".";
    }

    // A time as the file keeps it: ISO 8601, whole seconds, the offset from UTC it was taken at.
    function isoTime(date) {
        const two = (n) => String(n).padStart(2, "0");
        const offset = -date.getTimezoneOffset();
        const sign = offset < 0 ? "-" : "+";
        return date.getFullYear() + "-" + two(date.getMonth() + 1) + "-" + two(date.getDate()) +
               "T" + two(date.getHours()) + ":" + two(date.getMinutes()) + ":" +
               two(date.getSeconds()) + sign + two(Math.floor(Math.abs(offset) / 60)) + ":" +
               two(Math.abs(offset) % 60);
    }

    // Whether a text is an ISO 8601 date and time as the desktop reads one: a date, a time
    // (minutes, optionally seconds and a fraction) and an offset ("Z", "+02:00", "+0200",
    // "+02").
    function validTime(text) {
        if (typeof text !== "string") return false;
        const m = new RegExp("^(\\d{4})-(\\d{2})-(\\d{2})" +
                             "[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?" +
                             "(Z|[+-](\\d{2})(?::?(\\d{2}))?)$").exec(text);
        if (!m) return false;
        const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
        const days = new Date(Date.UTC(year, month, 0)).getUTCDate();
        if (month < 1 || month > 12 || day < 1 || day > days) return false;
        const [h, min, s] = [Number(m[4]), Number(m[5]), Number(m[6] || 0)];
        if (h > 24 || min > 59 || s > 59 || (h === 24 && (min || s))) return false;
        if (m[8] !== undefined && (Number(m[8]) > 14 || Number(m[9] || 0) > 59)) return false;
        return true;
    }

    function plainObject(v) {
        return v !== null && typeof v === "object" && !Array.isArray(v);
    }

    // ---- One session --------------------------------------------------------------------

    // A session: { rows, kept } where kept holds the file's own entries that this page does not
    // read, written back as they were; group, the group whose session it is: its name ("" for a
    // session without a group) and its students' names.
    function newSession() {
        return { rows: [], kept: {}, group: { name: "", students: [] } };
    }

    // The group as one line: "Grupo 3 (Ana Pérez, Luis Gil)"; "" without a group.
    function groupLine(group) {
        if (!group.name) return "";
        return group.students.length ? group.name + " (" + group.students.join(", ") + ")"
                                     : group.name;
    }

    // Adds a run that gave results: the inputs as PASS.txt gave them to the engine (15
    // significant digits), the results as resultados.txt gave them, and how the condenser was
    // solved ("iterativa" or "directa").
    function addRun(session, input, results, now, solution) {
        const sent = Object.assign({}, input);
        for (const f of inputFields) sent[f] = Number(terval.core.shownNumber(input[f]));
        const row = { time: isoTime(now || new Date()), input: sent,
                      results: Object.assign({}, results), solution: solution || "iterativa",
                      measured: {}, note: "", kept: {} };
        session.rows.push(row);
        return row;
    }

    // Whether a run of `input` at `now` repeats the last run of the session: the same PASS.txt,
    // at most repeatSeconds after it (Enter pressed twice on the same boxes).
    const repeatSeconds = 5;
    function repeatsLastRun(session, input, now) {
        const last = session.rows[session.rows.length - 1];
        if (!last) return false;
        // The file keeps whole seconds.
        const at = Math.floor((now || new Date()).getTime() / 1000) * 1000;
        const after = (at - Date.parse(last.time)) / 1000;
        const { passFileContents } = terval.core;
        return after >= 0 && after <= repeatSeconds &&
               passFileContents(last.input) === passFileContents(input);
    }

    // ---- The table as CSV ----------------------------------------------------------------

    const methodNames = ["Ecuaciones Bibliográficas", "Nueva correlación"];

    // A run's time as the table file gives it: "2026-05-04 10:15:30", at the offset it was
    // taken at.
    function tableTime(time) {
        const m = /^(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?)?/.exec(time);
        return m[1] + " " + (m[2] || "00") + ":" + (m[3] || "00") + ":" + (m[4] || "00");
    }

    // How a quantity of the table is shown: a simulated value with the decimals of the results
    // file, a deviation as rounded; by the rule of shownQuantity.
    function simulatedKind(q) {
        return isFlow(q) ? "massFlow" : "temperature";
    }
    function deviationKind(q) {
        return isFlow(q) ? "flowDeviation" : "temperatureDeviation";
    }

    // The session's table as a CSV document in `dialect` ("coma" or "punto"), as the desktop
    // saves it: the table's columns with the cooling-water flow, the inputs and measured values
    // with every digit and the other quantities by shownQuantity's rule, whether T4 is the
    // saturation temperature, then the group on every row, so that the rows of several groups
    // can be put together.
    function sessionCsv(session, dialect) {
        const { csvNumber, csvPoint, csvDocument } = terval.core;
        const { shownQuantity } = terval.core;
        const point = csvPoint(dialect);
        const n = (v) => csvNumber(v, dialect);
        const header = ["Hora", "T1", "Unidad de T1", "Tamb (ºC)", "Pamb corregida (mmHg)",
                        "Presión (psig)", "Nivel (cm)", "Rotámetro", "Caudal (L/min)",
                        "Caudal (kg/s)", "Método"];
        quantities.forEach((name, q) => {
            const unit = isFlow(q) ? "kg/s" : "ºC";
            header.push(name + " simulado (" + unit + ")", name + " medido (" + unit + ")",
                        "Δ" + name + " (" + (isFlow(q) ? "%" : "K") + ")");
        });
        header.push("Nota", "Solución del condensador", "T4 sin sobrecalentamiento (sí: T4 = T3)",
                    "Grupo", "Alumnos");
        const group = session.group;
        const rows = session.rows.map((row) => {
            const i = row.input;
            const flow = terval.core.coolingFlow(i);
            const cells = [tableTime(row.time), n(i.t1), terval.core.unitNames()[i.unit],
                           n(i.tamb), n(i.pamb), n(i.pressure), n(i.level), n(i.rotameter),
                           shownQuantity(flow.litresPerMinute, "flowLitres", point),
                           flow.kgPerSecond === null ? ""
                               : shownQuantity(flow.kgPerSecond, "flowKilograms", point),
                           methodNames[i.method === 1 ? 1 : 0]];
            quantities.forEach((name, q) => {
                const measured = row.measured[name];
                const d = deviation(row, q);
                cells.push(shownQuantity(simulatedValue(row, q), simulatedKind(q), point),
                           measured === undefined ? "" : n(measured),
                           d === null ? ""
                               : shownQuantity(roundedDeviation(q, d), deviationKind(q), point));
            });
            cells.push(row.note, row.solution,
                       terval.core.t4WithoutSuperheating(row.results) ? "sí" : "no",
                       group.name, group.students.join(", "));
            return cells;
        });
        return new TextEncoder().encode(csvDocument(header, rows, dialect));
    }

    // ---- The file -----------------------------------------------------------------------

    // The same object with its keys in order at every level, as the desktop writes them.
    function sorted(v) {
        if (Array.isArray(v)) return v.map(sorted);
        if (!plainObject(v)) return v;
        const out = {};
        for (const k of Object.keys(v).sort()) out[k] = sorted(v[k]);
        return out;
    }

    // A run as the file holds it: written over what was read for it, so that entries this
    // page does not know stay.
    function rowObject(row) {
        const o = Object.assign({}, row.kept);
        const input = Object.assign({}, plainObject(o.entrada) ? o.entrada : {});
        inputKeys.forEach((k, i) => { input[k] = row.input[inputFields[i]]; });
        input.unidadT1 = terval.core.unitNames()[row.input.unit];
        input.metodo = row.input.method === 1 ? "nueva" : "bibliografica";
        const simulated = Object.assign({}, plainObject(o.simulado) ? o.simulado : {});
        quantities.forEach((q, i) => { simulated[q] = row.results[resultFields[i]]; });
        const measured = Object.assign({}, plainObject(o.medido) ? o.medido : {});
        for (const q of quantities) {
            delete measured[q];
            const v = row.measured[q];
            if (v !== undefined && v !== null) measured[q] = v;
        }
        o.hora = row.time;
        o.entrada = input;
        o.simulado = simulated;
        o.medido = measured;
        o.nota = row.note;
        o.solucion = row.solution;
        return o;
    }

    // The session file's text: JSON in UTF-8, indented.
    function toJson(session) {
        const file = Object.assign({}, session.kept);
        delete file.grupo;
        const group = session.group;
        if (group.name) {
            // The group's entries this version does not know stay with it.
            file.grupo = Object.assign({}, group.kept || {},
                                       { nombre: group.name, alumnos: group.students.slice() });
            delete file.grupo.historial;
            if (group.history && group.history.length)
                file.grupo.historial = group.history.map((change) => change.time
                    ? { hora: change.time, alumnos: change.students.slice() }
                    : { alumnos: change.students.slice() });
        }
        file.formato = fileFormat;
        file.version = fileVersion;
        file.ejecuciones = session.rows.map(rowObject);
        return JSON.stringify(sorted(file), null, 4) + "\n";
    }

    // Reading a file: each step names what it found wrong; the first problem is kept.
    function reader() {
        const r = { problem: "", run: 0 };
        r.fail = (what) => {
            if (!r.problem) r.problem = "la ejecución " + r.run + " " + what;
        };
        r.object = (parent, key) => {
            const v = parent[key];
            if (!plainObject(v)) {
                r.fail("no tiene el apartado «" + key + "»");
                return {};
            }
            return v;
        };
        r.number = (parent, key, required) => {
            const v = parent[key];
            if (v === undefined && !required) return null;
            if (typeof v !== "number" || !Number.isFinite(v)) {
                r.fail("no tiene un número en «" + key + "»");
                return null;
            }
            return v;
        };
        return r;
    }

    // The inputs of a run as only the window sends them: each one inside its range, T1 in the
    // run's unit.
    function checkRanges(r, i) {
        const c = terval.core, g = c.ranges(), n = terval.core.shownNumber;
        const between = (from, to, unit) => "de " + n(from) + " a " + n(to) + " " + unit;
        const aboveZero = (to, unit) => "mayor que 0 y de hasta " + n(to) + " " + unit;
        const inputs = [
            ["T1", i.t1, !c.inletProblem(c.inletCelsius(i), i.unit),
             between(c.shownTemperature(g.t1Min, i.unit), c.shownTemperature(g.t1Max, i.unit),
                     c.unitNames()[i.unit])],
            ["Tamb", i.tamb, i.tamb >= g.tambMin && i.tamb <= g.tambMax,
             between(g.tambMin, g.tambMax, "ºC")],
            ["Pamb", i.pamb, i.pamb >= g.pambMin && i.pamb <= g.pambMax,
             between(g.pambMin, g.pambMax, "mmHg")],
            ["presion", i.pressure, !c.pressureProblem(i.pressure), aboveZero(g.pressureMax, "psig")],
            ["nivel", i.level, !c.levelProblem(i.level), aboveZero(g.levelMax, "cm")],
            ["rotametro", i.rotameter, !c.rotameterProblem(i.rotameter),
             between(g.rotameterMin, g.rotameterMax, "GPM")],
        ];
        for (const [key, value, inside, range] of inputs)
            if (!inside)
                r.fail("tiene «" + key + "» = " + terval.core.quotedNumber(value) +
                       ", fuera de lo que admite la ventana (" + range + ")");
    }

    function readRow(r, o) {
        const row = { kept: o, input: {}, results: {}, measured: {}, note: "" };
        row.time = o.hora;
        if (!validTime(o.hora))
            r.fail("no tiene una hora válida (ISO 8601 con la fecha, la hora y la diferencia con " +
                   "UTC, como 2026-05-04T10:15:30+02:00)");
        const input = r.object(o, "entrada");
        inputKeys.forEach((k, i) => {
            row.input[inputFields[i]] = r.number(input, k, true) || 0;
        });
        const names = terval.core.unitNames();
        const unit = Object.keys(names).find((code) => names[code] === input.unidadT1);
        row.input.unit = unit ? Number(unit) : 0;
        if (!unit) r.fail("no tiene una unidad de T1 válida (K, ºC o ºF)");
        row.input.method = input.metodo === "nueva" ? 1 : 0;
        if (input.metodo !== "nueva" && input.metodo !== "bibliografica")
            r.fail("no tiene un método válido (nueva o bibliografica)");
        checkRanges(r, row.input);
        const simulated = r.object(o, "simulado");
        quantities.forEach((q, i) => {
            row.results[resultFields[i]] = r.number(simulated, q, true) || 0;
        });
        // Runs saved before the engine had a direct solution were all solved by its loops.
        row.solution = "iterativa";
        if (o.solucion !== undefined) {
            if (o.solucion === "iterativa" || o.solucion === "directa") row.solution = o.solucion;
            else r.fail("no tiene una solución válida (iterativa o directa)");
        }
        const measured = r.object(o, "medido");
        for (const q of quantities) {
            const v = r.number(measured, q, false);
            if (v !== null) row.measured[q] = v;
        }
        if (typeof o.nota !== "string" && o.nota !== undefined)
            r.fail("tiene una nota que no es un texto");
        row.note = typeof o.nota === "string" ? o.nota : "";
        return row;
    }

    // A number as the desktop names a version it does not know: up to 6 significant digits.
    function versionText(v) {
        return String(Number(v.toPrecision(6)));
    }

    // Reads a session file's text: { session } when it is a session file of this version, else
    // { problem }, why it is not, as the end of a Spanish sentence that begins with the file's
    // name ("El archivo X no es un archivo JSON válido (...)").
    function fromJson(text) {
        let doc;
        try {
            doc = JSON.parse(text);
        } catch (error) {
            return { problem: "no es un archivo JSON válido (" + error.message + ")." };
        }
        const file = plainObject(doc) ? doc : {};
        if (file.formato !== fileFormat)
            return { problem: "no es un archivo de sesión de laboratorio del simulador." };
        const version = file.version;
        if (typeof version !== "number" || version !== fileVersion)
            return { problem: "es de una versión del formato que este programa no conoce (" +
                              (typeof version === "number" ? versionText(version) : "sin número") +
                              ")." };
        if (!Array.isArray(file.ejecuciones))
            return { problem: "no tiene la lista de ejecuciones." };
        const group = { name: "", students: [] };
        if (file.grupo !== undefined) {
            const g = plainObject(file.grupo) ? file.grupo : {};
            if (typeof g.nombre !== "string" || g.nombre.trim() === "")
                return { problem: "no tiene el nombre del grupo (\"grupo\": {\"nombre\": ...})." };
            if (g.alumnos !== undefined && !Array.isArray(g.alumnos))
                return { problem: "no tiene la lista de alumnos del grupo como lista de textos." };
            if ((g.alumnos || []).some((a) => typeof a !== "string"))
                return { problem: "tiene en la lista de alumnos algo que no es un texto." };
            group.name = g.nombre;
            group.students = (g.alumnos || []).slice();
            if (g.historial !== undefined && !Array.isArray(g.historial))
                return { problem: "no tiene el historial de los alumnos del grupo como lista." };
            if (g.historial !== undefined) group.history = [];
            for (const change of g.historial || []) {
                const c = plainObject(change) ? change : {};
                if (!Array.isArray(c.alumnos) || c.alumnos.some((a) => typeof a !== "string") ||
                    (c.hora !== undefined && !validTime(c.hora)))
                    return { problem: "tiene en el historial de los alumnos del grupo un cambio " +
                                      "sin su lista de alumnos o sin una hora válida." };
                group.history.push(c.hora === undefined ? { students: c.alumnos.slice() }
                                                         : { time: c.hora,
                                                             students: c.alumnos.slice() });
            }
            const kept = Object.assign({}, g);
            for (const key of ["nombre", "alumnos", "historial"]) delete kept[key];
            if (Object.keys(kept).length) group.kept = kept;
        }
        const r = reader();
        const rows = [];
        for (const v of file.ejecuciones) {
            ++r.run;
            if (!plainObject(v)) r.fail("no es un apartado de la lista");
            rows.push(readRow(r, plainObject(v) ? v : {}));
            if (r.problem) return { problem: r.problem + "." };
        }
        const kept = Object.assign({}, file);
        delete kept.ejecuciones;
        delete kept.grupo;
        return { session: { rows, kept, group } };
    }

    // ---- Kept in the browser ------------------------------------------------------------

    // The session without a group is kept where the page has always kept its session; each
    // group's under a key of its own, named from the group's name as the desktop names the
    // group's file; and which of them is in use, so that a reload reopens it.
    const storageKey = "terval-simulator/sesion-laboratorio";
    const groupKeyPrefix = "terval-simulator/sesion-grupo-";
    const inUseKey = "terval-simulator/sesion-en-uso";

    // A group's name as a file name: lower case, without accents, every run of blanks and signs
    // as one "-"; a name of signs only, or of letters outside the Latin alphabet, as its UTF-8
    // bytes in hexadecimal.
    function groupSlug(name) {
        const text = name.normalize("NFKD").toLowerCase();
        let slug = "";
        for (let i = 0; i < text.length; i++) {
            const c = text[i];
            if (/[a-z0-9]/.test(c)) slug += c;
            else if (!/\p{Mn}/u.test(c) && !slug.endsWith("-")) slug += "-";
        }
        slug = slug.replace(/^-+/, "").replace(/-+$/, "");
        if (slug) return slug;
        return Array.from(new TextEncoder().encode(name),
                          (b) => b.toString(16).padStart(2, "0")).join("");
    }

    // Whether two names name one group, as people read them: "Grupo A", "grupo a" and
    // "GRUPO  A" do, "G1" and "grupo1" do not.
    function sameGroupName(a, b) {
        return groupSlug(a) === groupSlug(b);
    }

    // The session's group as `group` says (its history is not read from it): a change of the
    // students of the same group joins the group's history with its time; another group starts
    // a history of its own. As the desktop's LabSession::setGroup.
    function setGroup(session, group, now) {
        const current = session.group;
        const same = !!current.name && sameGroupName(current.name, group.name);
        const equal = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
        if (same && current.name === group.name && equal(current.students, group.students))
            return;
        const next = { name: group.name, students: group.students.slice(),
                       history: same ? (current.history || []).slice() : [] };
        if (same && current.kept) next.kept = current.kept;
        if (next.name) {
            if (same && !next.history.length && !equal(current.students, group.students))
                next.history.push({ students: current.students.slice() });
            const last = next.history[next.history.length - 1];
            if (!last || !equal(last.students, group.students))
                next.history.push({ time: isoTime(now || new Date()),
                                    students: group.students.slice() });
        }
        session.group = next;
    }

    // Where a session of `group` is kept.
    function keyOf(group) {
        return group.name ? groupKeyPrefix + groupSlug(group.name) : storageKey;
    }

    // The groups that have a readable session kept in `storage`, by name.
    function knownGroups(storage) {
        const groups = [];
        try {
            for (let i = 0; i < storage.length; i++) {
                const key = storage.key(i);
                if (!key || !key.startsWith(groupKeyPrefix)) continue;
                const read = fromJson(storage.getItem(key));
                if (read.session && read.session.group.name &&
                    keyOf(read.session.group) === key)
                    groups.push(read.session.group);
            }
        } catch (error) {
            return groups;
        }
        return groups.sort((a, b) => a.name.localeCompare(b.name));
    }

    // The key of the session that was in use when the page was last left: the session without
    // a group unless a group's session is still kept.
    function keyInUse(storage) {
        try {
            const key = storage.getItem(inUseKey);
            if (key && key.startsWith(groupKeyPrefix) && storage.getItem(key) !== null) return key;
        } catch (error) {
            return storageKey;
        }
        return storageKey;
    }

    // A session with a group kept where the session without a group is kept (as the page kept
    // every session before groups had keys of their own) moves to its group's key, unless that
    // key holds a session already; it stays where it is if the move fails.
    function moveToGroupKey(storage, session, text) {
        const key = keyOf(session.group);
        if (key === storageKey) return;
        try {
            if (storage.getItem(key) !== null) return;
            storage.setItem(key, text);
            storage.setItem(inUseKey, key);
            storage.removeItem(storageKey);
        } catch (error) {
            return;
        }
    }

    // The session kept in `storage` (the page's localStorage) under `key` (by default the one
    // in use): { session } (a new one when nothing is kept), or { session: a new one, problem,
    // setAside } when what is kept cannot be read: it is then kept under another key, never
    // overwritten.
    function loadStored(storage, now, key) {
        let text;
        try {
            key = key || keyInUse(storage);
            text = storage.getItem(key);
        } catch (error) {
            return { session: newSession(), problem: "El navegador no deja leer la sesión " +
                                                     "guardada (" + error.message + ")." };
        }
        if (text === null) return { session: newSession() };
        const read = fromJson(text);
        if (read.session) {
            if (key === storageKey) moveToGroupKey(storage, read.session, text);
            return read;
        }
        const aside = key + "-no-leido-" + isoTime(now || new Date());
        try {
            storage.setItem(aside, text);
        } catch (error) {
            return { session: newSession(), problem: "La sesión guardada en el navegador " +
                     read.problem + " No se pudo apartar: la sesión nueva no se guardará.",
                     readOnly: true };
        }
        return { session: newSession(), setAside: aside,
                 problem: "La sesión guardada en el navegador " + read.problem +
                          " Se ha apartado sin cambios y empieza una sesión nueva." };
    }

    // Keeps the session in `storage`, under its group's key, as the one in use; "" on success,
    // else a Spanish sentence.
    function saveStored(storage, session) {
        try {
            const key = keyOf(session.group);
            storage.setItem(key, toJson(session));
            storage.setItem(inUseKey, key);
            return "";
        } catch (error) {
            return "No se pudo guardar la sesión en el navegador (" + error.message + ").";
        }
    }

    terval.session = { fileFormat, fileVersion, quantities, resultFields, isFlow, simulatedValue,
                       deviation, isLarge, largeTemperatureDeviation, largeFlowDeviation,
                       roundedDeviation, simulatedKind, deviationKind, runsPhrase, modelParagraph,
                       isoTime, validTime, newSession, groupLine, addRun, repeatSeconds,
                       repeatsLastRun, sessionCsv, toJson, fromJson,
                       storageKey, groupKeyPrefix, inUseKey, groupSlug, keyOf, knownGroups, keyInUse,
                       sameGroupName, setGroup,
                       loadStored, saveStored };
})(globalThis.terval || (globalThis.terval = {}));
