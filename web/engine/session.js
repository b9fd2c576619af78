// The laboratory session: every run of the page that gave results, with the values the group
// measured on the real unit beside the simulated ones. Its file is the desktop's session file
// (the same format and version, read with the same refusals), so that a session moves between
// the page and the desktop both ways; in the browser it is kept in the page's local storage.
(function (terval) {
    "use strict";

    // The seven quantities a run gives, in the table's order: their names in the file, and the
    // fields of the engine's results.
    const quantities = ["T2", "T3", "T4", "T5", "T6", "Mevap", "Mcond"];
    const resultFields = ["t2", "t3", "t4", "t5", "t6", "flowEvap", "flowCond"];
    const { deviation, isLarge, runsPhrase, groupLine, groupKey, sameGroupName } = terval.core;

    // The file's format and version and the limits of a large deviation, from the rules core.
    const constants = () => terval.core.sessionFormat();

    function simulatedValue(row, q) {
        return row.results[resultFields[q]];
    }

    // The report's paragraph on the model and the evaporator method of the runs.
    function modelParagraph(rows) {
        return terval.core.modelParagraph(rows);
    }

    // A time as the file keeps it: ISO 8601, whole seconds, the offset from UTC it was taken at.
    function isoTime(date) {
        return terval.core.timeText(
            date.getFullYear(),
            date.getMonth() + 1,
            date.getDate(),
            date.getHours(),
            date.getMinutes(),
            date.getSeconds(),
            -date.getTimezoneOffset()
        );
    }

    // ---- One session --------------------------------------------------------------------

    // A session: { rows, kept, group } as the rules core reads and writes it: kept holds the
    // file's own entries but its runs, written back as they were; group, the group whose
    // session it is: its name ("" for a session without a group), its students' names and their
    // history.
    function newSession() {
        return { rows: [], kept: {}, group: { name: "", students: [], history: [] } };
    }

    // Adds a run that gave results, as the session keeps it: the inputs as PASS.txt gave them
    // to the engine, the results as resultados.txt gave them, and how the condenser was solved
    // ("iterativa" or "directa").
    function addRun(session, input, results, now, solution) {
        const row = terval.core.sessionRow(
            input,
            results,
            isoTime(now || new Date()),
            solution || "iterativa"
        );
        session.rows.push(row);
        return row;
    }

    // Whether a run of `input` at `now` repeats the last run of the session, by the core's rule
    // (the same PASS.txt, a few seconds after it: Enter pressed twice on the same boxes).
    function repeatsLastRun(session, input, now) {
        const last = session.rows[session.rows.length - 1];
        return (
            !!last &&
            terval.core.repeatsRun(last.time, last.input, isoTime(now || new Date()), input)
        );
    }

    // ---- The table as CSV ----------------------------------------------------------------

    // The session's table as a CSV document in `dialect` ("coma" or "punto"), as the desktop
    // saves it (the core writes it).
    function sessionCsv(session, dialect) {
        return new TextEncoder().encode(terval.core.sessionCsv(session, dialect));
    }

    // ---- The file -----------------------------------------------------------------------

    // The session file's text, as the desktop writes it.
    function toJson(session) {
        return terval.core.sessionToJson(session);
    }

    // Reads a session file's text: { session } when it is a session file of this version, else
    // { problem }, why it is not, as the end of a Spanish sentence that begins with the file's
    // name ("El archivo X no es un archivo JSON válido (...)").
    function fromJson(text) {
        return terval.core.sessionFromJson(text);
    }

    // ---- Kept in the browser ------------------------------------------------------------

    // The session without a group is kept where the page has always kept its session; each
    // group's under a key of its own, named from the group's name as the desktop names the
    // group's file; and which of them is in use, so that a reload reopens it.
    const storageKey = "terval-simulator/sesion-laboratorio";
    const groupKeyPrefix = "terval-simulator/sesion-grupo-";
    const inUseKey = "terval-simulator/sesion-en-uso";

    // The session's group as `group` says (its history is not read from it): a change of the
    // students of the same group joins the group's history with its time; another group starts
    // a history of its own.
    function setGroup(session, group, now) {
        const next = terval.core.nextGroup(session.group, group, isoTime(now || new Date()));
        if (next) session.group = next;
    }

    // Where a session of `group` is kept.
    function keyOf(group) {
        return group.name ? groupKeyPrefix + groupKey(group.name) : storageKey;
    }

    // The groups that have a readable session kept in `storage`, by name.
    function knownGroups(storage) {
        const groups = [];
        try {
            for (let i = 0; i < storage.length; i++) {
                const key = storage.key(i);
                if (!key || !key.startsWith(groupKeyPrefix)) continue;
                const read = fromJson(storage.getItem(key));
                if (read.session && read.session.group.name && keyOf(read.session.group) === key)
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
            return {
                session: newSession(),
                problem:
                    "El navegador no deja leer la sesión " + "guardada (" + error.message + ").",
            };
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
            return {
                session: newSession(),
                problem:
                    "La sesión guardada en el navegador " +
                    read.problem +
                    " No se pudo apartar: la sesión nueva no se guardará.",
                readOnly: true,
            };
        }
        return {
            session: newSession(),
            setAside: aside,
            problem:
                "La sesión guardada en el navegador " +
                read.problem +
                " Se ha apartado sin cambios y empieza una sesión nueva.",
        };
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

    const { isFlow, roundedDeviation } = terval.core;
    terval.session = {
        quantities,
        resultFields,
        isFlow,
        simulatedValue,
        deviation,
        isLarge,
        roundedDeviation,
        runsPhrase,
        modelParagraph,
        isoTime,
        newSession,
        groupLine,
        addRun,
        repeatsLastRun,
        sessionCsv,
        toJson,
        fromJson,
        storageKey,
        groupKeyPrefix,
        inUseKey,
        groupKey,
        keyOf,
        knownGroups,
        keyInUse,
        sameGroupName,
        setGroup,
        loadStored,
        saveStored,
    };
    for (const [name, key] of [
        ["fileFormat", "format"],
        ["fileVersion", "version"],
        ["largeTemperatureDeviation", "largeTemperatureDeviation"],
        ["largeFlowDeviation", "largeFlowDeviation"],
    ])
        Object.defineProperty(terval.session, name, { get: () => constants()[key] });
})(globalThis.terval || (globalThis.terval = {}));
