// The page's lab session, as the desktop's session window: every run with valid results adds a
// row; the group types the values measured on the real unit beside the simulated ones and sees
// the deviations, marked beyond 2 K or 10 %, and their plots. The session is kept in the
// browser's storage, moves to and from the desktop as its session file, and prints as the
// desktop's report.
(function (terval) {
    "use strict";
    const { parseNumber, shownNumber } = terval.core;
    const M = terval.session;
    const $ = (id) => document.getElementById(id);

    const state = { session: M.newSession(), readOnly: false, storage: null };

    const markup = `
<h2 class="vista-titulo">Sesión de laboratorio</h2>
<p id="SesAyuda"></p>
<div class="ses-grupo">
  <button type="button" id="SesElegirGrupo">Sesión del grupo...</button>
  <button type="button" id="SesNueva">Nueva sesión</button>
  <button type="button" id="SesImportar">Abrir sesión...</button>
  <input type="file" id="SesArchivo" accept=".json,application/json" hidden>
  <button type="button" id="SesExportar">Guardar sesión (JSON)</button>
  <span class="junto"><label for="SesDialecto">Tabla:</label>
    <select id="SesDialecto">
      <option value="coma">CSV con punto y coma y coma decimal</option>
      <option value="punto">CSV con comas y punto decimal</option>
    </select></span>
  <button type="button" id="SesCSV">Guardar tabla (CSV)</button>
  <button type="button" id="SesBorrar">Borrar ejecución</button>
  <button type="button" id="SesImprimir">Informe (imprimir o PDF)</button>
</div>
<p id="SesAlmacen" role="status"></p>
<p id="SesGrupoActual"></p>
<div class="tabla-marco"><table id="SesTabla" class="tabla"></table></div>
<div class="ses-graficos">
  <figure><div id="SesParidadT" class="grafico"></div>
    <figcaption>Paridad de las temperaturas: simulado frente a medido</figcaption></figure>
  <figure><div id="SesParidadM" class="grafico"></div>
    <figcaption>Paridad de los flujos másicos: simulado frente a medido</figcaption></figure>
  <figure><div id="SesDesviaciones" class="grafico"></div>
    <figcaption>Desviaciones (simulado − medido) de cada ejecución</figcaption></figure>
</div>
<dialog id="SesDialogoGrupo" aria-labelledby="SesDialogoGrupoTitulo">
  <h3 id="SesDialogoGrupoTitulo">Sesión del grupo</h3>
  <p>Cada grupo guarda sus ejecuciones en una sesión propia, aunque varios grupos usen este mismo
    navegador. Escriba el nombre del grupo o elija uno que ya tenga sesión en la lista.</p>
  <p><label for="SesGrupo">Grupo:</label><br>
    <input id="SesGrupo" type="text" size="32" maxlength="120" autocomplete="off"
      list="SesGrupos"></p>
  <datalist id="SesGrupos"></datalist>
  <p><label for="SesAlumnos">Alumnos (uno por línea; opcional):</label><br>
    <textarea id="SesAlumnos" rows="4" cols="32"></textarea></p>
  <div class="botones"><button type="button" id="SesGrupoAceptar">Aceptar</button>
    <button type="button" id="SesGrupoCancelar">Cancelar</button></div>
</dialog>
<dialog id="SesPregunta" aria-labelledby="SesPreguntaTexto">
  <p id="SesPreguntaTexto"></p>
  <div class="botones"><button type="button" id="SesSi">Sí</button>
    <button type="button" id="SesNo">No</button></div>
</dialog>`;

    // The table's columns as the core names them (read once the core has started), and the
    // inputs' columns this table shows.
    let columnList = null;
    function columns() {
        return columnList || (columnList = terval.core.sessionColumns());
    }
    const columnAt = (key, q) =>
        columns().findIndex((c) => c.key === key && (q === undefined || c.quantity === q));
    const title = (key, q) => columns()[columnAt(key, q)].title;
    const cellText = (row, key, q) =>
        terval.core.sessionCell(row, columnAt(key, q), terval.form1.localePoint());
    const inputColumns = [
        "time",
        "t1",
        "unit",
        "tamb",
        "pamb",
        "pressure",
        "level",
        "rotameter",
        "method",
        "solution",
    ].map((key) => [() => title(key), (r) => cellText(r, key)]);

    function number(v) {
        return shownNumber(v, terval.form1.localePoint());
    }

    // A simulated value and a deviation as every table and export of the session shows them.
    function simulatedText(row, q) {
        return cellText(row, "simulated", q);
    }
    function deviationText(row, q) {
        return cellText(row, "deviation", q);
    }

    // A simulated T4 that is the saturation temperature for want of superheating, marked as the
    // simulator's window marks it.
    function marksT4(row, q) {
        return q === 2 && terval.core.t4WithoutSuperheating(row.results);
    }

    const largeHint = (q) => terval.core.largeDeviationHint(q);

    // ---- Kept in the browser ------------------------------------------------------------

    function showStorage(problem) {
        const notice = $("SesAlmacen");
        notice.classList.toggle("problema", !!problem);
        notice.textContent =
            problem ||
            "La sesión se guarda en este navegador, en este equipo, después de cada cambio, y " +
                "vuelve al abrir de nuevo el simulador. Borrar los datos de navegación del navegador " +
                "la borra: guárdela también como archivo con «Guardar sesión (JSON)».";
    }

    function save() {
        if (state.readOnly || !state.storage) return;
        const problem = M.saveStored(state.storage, state.session);
        showStorage(problem);
    }

    // ---- The table ----------------------------------------------------------------------

    function header() {
        const titles = ["", "Nº"].concat(inputColumns.map((c) => c[0]()));
        M.quantities.forEach((name, q) => {
            titles.push(title("simulated", q), title("measured", q), title("deviation", q));
        });
        titles.push(title("note"));
        const head = document.createElement("thead");
        const tr = head.insertRow();
        for (const t of titles) {
            const th = document.createElement("th");
            th.scope = "col";
            th.textContent = t;
            tr.appendChild(th);
        }
        return head;
    }

    function deviationCell(td, row, q) {
        const d = M.deviation(row, q);
        td.textContent = deviationText(row, q);
        const large = d !== null && M.isLarge(q, d);
        td.classList.toggle("grande", large);
        td.title = large ? largeHint(q) : "";
    }

    function measuredChanged(box, index, q) {
        const row = state.session.rows[index];
        const name = M.quantities[q];
        const text = box.value.trim();
        if (text === "") {
            delete row.measured[name];
        } else {
            const v = parseNumber(text);
            if (v === null) {
                const previous = row.measured[name];
                box.value = previous === undefined ? "" : number(previous);
                terval.aviso.warn(terval.core.measuredProblem(q, index, text));
                return;
            }
            row.measured[name] = v;
            box.value = number(v);
        }
        deviationCell(box.parentElement.nextElementSibling, row, q);
        save();
        drawPlots();
    }

    function fillRow(tr, index) {
        const row = state.session.rows[index];
        const pick = tr.insertCell();
        const box = document.createElement("input");
        box.type = "checkbox";
        box.className = "ses-elegir";
        box.setAttribute("aria-label", "Elegir la ejecución " + (index + 1));
        pick.appendChild(box);
        tr.insertCell().textContent = String(index + 1);
        for (const [, text] of inputColumns) tr.insertCell().textContent = text(row);
        M.quantities.forEach((name, q) => {
            const simulated = tr.insertCell();
            simulated.textContent = simulatedText(row, q);
            if (marksT4(row, q)) {
                simulated.className = "sin-sobrecalentamiento";
                simulated.title = terval.core.t4WithoutSuperheatingNote();
            }
            const cell = tr.insertCell();
            cell.className = "medido";
            const input = document.createElement("input");
            input.type = "text";
            input.inputMode = "decimal";
            input.size = 8;
            input.id = "SesMedido-" + (index + 1) + "-" + name;
            input.setAttribute("aria-label", name + " medido, ejecución " + (index + 1));
            const v = row.measured[name];
            input.value = v === undefined ? "" : number(v);
            input.addEventListener("change", () => measuredChanged(input, index, q));
            cell.appendChild(input);
            deviationCell(tr.insertCell(), row, q);
        });
        const note = document.createElement("input");
        note.type = "text";
        note.size = 24;
        note.id = "SesNota-" + (index + 1);
        note.setAttribute("aria-label", "Nota de la ejecución " + (index + 1));
        note.value = row.note;
        note.addEventListener("change", () => {
            row.note = note.value;
            save();
        });
        tr.insertCell().appendChild(note);
    }

    function fillTable() {
        const body = document.createElement("tbody");
        $("SesTabla").replaceChildren(header(), body);
        state.session.rows.forEach((row, i) => fillRow(body.insertRow(), i));
        showGroup();
        document.body.dataset.sesion = String(state.session.rows.length);
        drawPlots();
    }

    function bold(text) {
        const b = document.createElement("b");
        b.textContent = text;
        return b;
    }

    // ---- The group -----------------------------------------------------------------------

    function showGroup() {
        const group = state.session.group;
        const line = $("SesGrupoActual");
        $("SesGrupo").value = group.name;
        $("SesAlumnos").value = group.students.join("\n");
        if (!group.name) {
            line.textContent =
                "Sesión sin grupo. Con «Sesión del grupo...» cada grupo guarda " +
                "sus ejecuciones en una sesión propia.";
            return;
        }
        line.replaceChildren(bold("Grupo: "), group.name);
        if (group.students.length)
            line.append("\u00a0\u00a0 ", bold("Alumnos: "), group.students.join(", "));
    }

    // The group as the dialog gives it: its name and its students, blanks tidied.
    function typedGroup() {
        return terval.core.typedGroup($("SesGrupo").value, $("SesAlumnos").value);
    }

    // Continues with the session of `group`: the one this browser keeps for it, or a new one
    // for a group new here; the group's session already open stays as it is.
    function useGroup(group) {
        if (M.keyOf(group) !== M.keyOf(state.session.group)) {
            if (state.storage) {
                const kept = M.loadStored(state.storage, undefined, M.keyOf(group));
                state.session = kept.session;
                state.readOnly = !!kept.readOnly;
                showStorage(kept.problem && !kept.setAside ? kept.problem : "");
                if (kept.problem && kept.setAside) terval.aviso.warn(kept.problem);
            } else {
                state.session = M.newSession();
            }
        }
        // A group that has its session keeps its name and students when its name was typed
        // another way ("grupo a" for "Grupo A"); under its own name a change of its students
        // joins its history.
        const existing = state.session.group;
        if (!(
            existing.name &&
            M.sameGroupName(existing.name, group.name) &&
            existing.name !== group.name
        ))
            M.setGroup(state.session, group);
        save();
        fillTable();
    }

    // "Sesión del grupo...": a group with a session in this browser, or a new one.
    function chooseGroup() {
        const dialog = $("SesDialogoGrupo");
        const known = state.storage ? M.knownGroups(state.storage) : [];
        $("SesGrupos").replaceChildren(
            ...known.map((g) => {
                const option = document.createElement("option");
                option.value = g.name;
                return option;
            })
        );
        showGroup();
        const accept = $("SesGrupoAceptar");
        const nameChanged = () => {
            const name = typedGroup().name;
            accept.disabled = !name;
            // A group that has a session brings its students along, once as its name is
            // reached (also typed another way): what is then typed is an edit of them.
            const group = name ? known.find((g) => M.sameGroupName(g.name, name)) : undefined;
            if (group && group !== shown) $("SesAlumnos").value = group.students.join("\n");
            shown = group;
        };
        let shown = known.find((g) => g.name === state.session.group.name);
        $("SesGrupo").oninput = nameChanged;
        accept.disabled = !typedGroup().name;
        return new Promise((resolve) => {
            const close = (group) => () => {
                dialog.close();
                resolve(group);
            };
            accept.onclick = () => {
                const group = typedGroup();
                // A known group's name as it has it.
                const known1 = known.find((g) => M.sameGroupName(g.name, group.name));
                if (known1) group.name = known1.name;
                close(group)();
                const lost = state.session.rows.length;
                if (state.storage || !lost || M.keyOf(group) === M.keyOf(state.session.group))
                    return useGroup(group);
                // Without the browser's storage the session left is not kept anywhere.
                return ask(
                    "Este navegador no guarda la sesión: se perderán las " +
                        lost +
                        " ejecuciones de la sesión actual. ¿Continuar?"
                ).then((yes) => yes && useGroup(group));
            };
            $("SesGrupoCancelar").onclick = close(null);
            dialog.oncancel = () => resolve(null);
            dialog.showModal();
            $("SesGrupo").focus();
        });
    }

    // ---- Plots --------------------------------------------------------------------------

    function parityChart(first, last, titles) {
        const series = [];
        let low = Infinity,
            high = -Infinity;
        for (let q = first; q <= last; q++) {
            const points = [];
            for (const row of state.session.rows) {
                const m = row.measured[M.quantities[q]];
                if (m === undefined) continue;
                const s = M.simulatedValue(row, q);
                points.push([m, s]);
                low = Math.min(low, m, s);
                high = Math.max(high, m, s);
            }
            if (points.length)
                series.push({
                    name: M.quantities[q],
                    points,
                    line: false,
                    color: terval.plot.colors[q],
                });
        }
        if (low <= high) {
            const margin = Math.max((high - low) * 0.08, Math.abs(high) * 0.02 + 1e-9);
            low -= margin;
            high += margin;
            series.push({
                name: "simulado = medido",
                points: [
                    [low, low],
                    [high, high],
                ],
                marker: false,
                dash: true,
                spanGaps: true,
                color: "#808080",
            });
        }
        const square = low <= high ? [low, high] : undefined;
        return {
            title: titles[0],
            xTitle: titles[1],
            yTitle: titles[2],
            series,
            xRange: square,
            yRange: square,
        };
    }

    function deviationChart() {
        const series = [];
        M.quantities.forEach((name, q) => {
            const points = state.session.rows.map((row, i) => {
                const d = M.deviation(row, q);
                return [i + 1, d === null ? null : M.roundedDeviation(q, d)];
            });
            if (points.every((p) => p[1] === null)) return;
            series.push({
                name: name + (M.isFlow(q) ? " (%, eje derecho)" : " (K)"),
                points,
                line: false,
                axis: M.isFlow(q) ? 2 : 1,
                color: terval.plot.colors[q],
            });
        });
        // Zero in view on both axes, and some room around the points.
        const around = (axis) => {
            const values = series
                .filter((s) => s.axis === axis)
                .flatMap((s) => s.points.map((p) => p[1]))
                .filter((v) => v !== null);
            const low = Math.min(0, ...values),
                high = Math.max(0, ...values);
            const margin = Math.max((high - low) * 0.1, 0.5);
            return [low - margin, high + margin];
        };
        return {
            title: "Desviaciones (simulado − medido) de cada ejecución",
            xTitle: "Ejecución",
            yTitle: "Desviación de las temperaturas (K)",
            y2Title: "Desviación de los flujos (%)",
            series,
            xRange: [0.5, Math.max(state.session.rows.length, 1) + 0.5],
            xWhole: true,
            yRange: around(1),
            y2Range: around(2),
        };
    }

    function charts() {
        return [
            parityChart(0, 4, [
                "Paridad de las temperaturas: simulado frente a medido",
                "Temperatura medida (ºC)",
                "Temperatura simulada (ºC)",
            ]),
            parityChart(5, 6, [
                "Paridad de los flujos másicos: simulado frente a medido",
                "Flujo medido (kg/s)",
                "Flujo simulado (kg/s)",
            ]),
            deviationChart(),
        ];
    }

    function drawPlots() {
        if ($("vista-sesion") && $("vista-sesion").hidden) return;
        const [t, m, d] = charts();
        terval.plot.draw($("SesParidadT"), t, 300);
        terval.plot.draw($("SesParidadM"), m, 300);
        terval.plot.draw($("SesDesviaciones"), d, 300);
    }

    // ---- Questions, files, the report ---------------------------------------------------

    // A yes/no question in the page's own dialog; resolves true for "Sí".
    function ask(text) {
        return new Promise((resolve) => {
            const dialog = $("SesPregunta");
            $("SesPreguntaTexto").textContent = text;
            const answer = (yes) => () => {
                dialog.close();
                resolve(yes);
            };
            $("SesSi").onclick = answer(true);
            $("SesNo").onclick = answer(false);
            dialog.oncancel = () => resolve(false);
            dialog.showModal();
            $("SesNo").focus();
        });
    }

    function replaceSession(session) {
        state.session = session;
        state.readOnly = false;
        save();
        fillTable();
    }

    function newSession() {
        const n = state.session.rows.length;
        const go =
            n === 0
                ? Promise.resolve(true)
                : ask("Se borrarán las " + n + " ejecuciones de la sesión actual. ¿Continuar?");
        // A new session of the same group.
        return go.then(
            (yes) =>
                yes && replaceSession(Object.assign(M.newSession(), { group: state.session.group }))
        );
    }

    function exportSession() {
        const name = "sesion-laboratorio-" + M.isoTime(new Date()).slice(0, 10) + ".json";
        terval.plot.download(
            new TextEncoder().encode(M.toJson(state.session)),
            name,
            "application/json"
        );
    }

    function exportCsv() {
        if (state.session.rows.length === 0)
            return terval.aviso.warn("La sesión no tiene ejecuciones que guardar en la tabla.");
        const name = "sesion-laboratorio-" + M.isoTime(new Date()).slice(0, 10) + ".csv";
        return terval.plot.download(
            M.sessionCsv(state.session, $("SesDialecto").value),
            name,
            "text/csv"
        );
    }

    // Opens a session file the desktop (or this page) saved; its refusals are the desktop's.
    function importFile(file) {
        return file.arrayBuffer().then((buffer) => {
            let text;
            try {
                text = new TextDecoder("utf-8", { fatal: true }).decode(buffer);
            } catch (e) {
                return terval.aviso.warn(
                    "El archivo " +
                        file.name +
                        " no es un archivo JSON " +
                        "válido (no es texto UTF-8)."
                );
            }
            const read = M.fromJson(text.replace(/^\uFEFF/, ""));
            if (read.problem)
                return terval.aviso.warn("El archivo " + file.name + " " + read.problem);
            // The file's session takes the place of its group's session (or of the session
            // without a group) in this browser.
            const key = M.keyOf(read.session.group);
            const here = key === M.keyOf(state.session.group);
            const n = here ? state.session.rows.length : storedRuns(key);
            const go =
                n === 0
                    ? Promise.resolve(true)
                    : ask(
                          here
                              ? "La sesión abierta sustituirá a la actual (" +
                                    n +
                                    " ejecuciones). " +
                                    "¿Continuar?"
                              : "La sesión abierta sustituirá a la que " +
                                    (read.session.group.name
                                        ? "el grupo " + read.session.group.name
                                        : "la sesión sin grupo") +
                                    " tiene guardada en este navegador (" +
                                    n +
                                    " ejecuciones). " +
                                    "¿Continuar?"
                      );
            return go.then((yes) => yes && replaceSession(read.session));
        });
    }

    // How many runs the session kept under `key` holds (0 when none can be read).
    function storedRuns(key) {
        try {
            const read = state.storage && M.fromJson(state.storage.getItem(key));
            return read && read.session ? read.session.rows.length : 0;
        } catch (error) {
            return 0;
        }
    }

    function deleteChosen() {
        const boxes = Array.from(document.querySelectorAll("#SesTabla .ses-elegir"));
        const chosen = boxes.map((b, i) => (b.checked ? i : -1)).filter((i) => i >= 0);
        if (chosen.length === 0)
            return terval.aviso.warn(
                "Marque primero, en la primera columna, las ejecuciones " + "que quiere borrar."
            );
        return ask("¿Borrar " + M.runsPhrase(chosen) + " de la sesión?").then((yes) => {
            if (!yes) return;
            state.session.rows = state.session.rows.filter((r, i) => !chosen.includes(i));
            save();
            fillTable();
        });
    }

    // A simulated T4 without superheating, and its deviation, carry this sign in the report,
    // explained below the table.
    const t4Sign = "*";

    // The report: what the desktop's PDF holds, laid out for the browser's print (to paper or
    // to PDF) by the print stylesheet.
    function report() {
        const rows = state.session.rows;
        const doc = document.createElement("div");
        const add = (tag, text) => {
            const e = document.createElement(tag);
            if (text !== undefined) e.textContent = text;
            doc.appendChild(e);
            return e;
        };
        add("h2", "TERVAL SIMULATOR: sesión de laboratorio");
        const now = new Date();
        const two = (n) => String(n).padStart(2, "0");
        add(
            "p",
            "Informe del " +
                two(now.getDate()) +
                "/" +
                two(now.getMonth() + 1) +
                "/" +
                now.getFullYear() +
                " " +
                two(now.getHours()) +
                ":" +
                two(now.getMinutes()) +
                "; " +
                rows.length +
                " ejecuciones."
        );
        // The group, as on the first page of the desktop's report.
        const group = state.session.group;
        if (group.name) {
            const line = add("p");
            line.append(bold("Grupo:"), " " + group.name);
            if (group.students.length)
                line.append(
                    document.createElement("br"),
                    bold("Alumnos:"),
                    " " + group.students.join(", ")
                );
        }
        add("p", M.modelParagraph(rows));
        const table = (titles, cells) => {
            const t = add("table");
            const tr = t.createTHead().insertRow();
            for (const title of ["Nº"].concat(titles)) {
                const th = document.createElement("th");
                th.textContent = title;
                tr.appendChild(th);
            }
            const body = t.createTBody();
            let marked = false;
            rows.forEach((row, i) => {
                const r = body.insertRow();
                r.insertCell().textContent = String(i + 1);
                for (const c of cells(row)) {
                    const td = r.insertCell();
                    td.textContent = c.text;
                    if (c.large) td.className = "grande";
                    if (c.t4 && c.text) {
                        td.textContent += t4Sign;
                        td.classList.add("sin-sobrecalentamiento");
                        marked = true;
                    }
                }
            });
            if (marked)
                add(
                    "p",
                    t4Sign +
                        " T4 sin sobrecalentamiento. " +
                        terval.core.t4WithoutSuperheatingNote().replace(/\n/g, " ")
                ).className = "nota-t4";
        };
        add("h3", "Condiciones y resultados simulados");
        table(
            inputColumns
                .map((c) => c[0]())
                .concat(M.quantities.map((n, q) => title("simulated", q))),
            (row) =>
                inputColumns
                    .map((c) => ({ text: c[1](row) }))
                    .concat(
                        M.quantities.map((n, q) => ({
                            text: simulatedText(row, q),
                            t4: marksT4(row, q),
                        }))
                    )
        );
        add("h3", "Valores medidos y desviaciones");
        add(
            "p",
            "Desviación = simulado − medido: en K para las temperaturas y en % del valor " +
                "medido para los flujos. En rojo, las desviaciones grandes (más de " +
                M.largeTemperatureDeviation +
                " K o del " +
                M.largeFlowDeviation +
                " %)."
        );
        table(
            M.quantities.flatMap((n, q) => [title("measured", q), title("deviation", q)]),
            (row) =>
                M.quantities.flatMap((n, q) => {
                    const m = row.measured[n];
                    const d = M.deviation(row, q);
                    return [
                        { text: m === undefined ? "" : number(m) },
                        {
                            text: deviationText(row, q),
                            large: d !== null && M.isLarge(q, d),
                            t4: marksT4(row, q),
                        },
                    ];
                })
        );
        const notes = rows.map((r, i) => [r, i]).filter(([r]) => r.note.trim() !== "");
        if (notes.length) {
            add("h3", "Notas");
            const list = add("ul");
            for (const [r, i] of notes) {
                const li = document.createElement("li");
                li.textContent = "Ejecución " + (i + 1) + ": " + r.note;
                list.appendChild(li);
            }
        }
        charts().forEach((chart, i) => {
            const figure = add("figure");
            figure.className = "figura" + (i === 0 ? " pagina-nueva" : "");
            figure.innerHTML = terval.plot.svg(chart, 760, 470);
            const caption = document.createElement("figcaption");
            caption.innerHTML = "<b>Figura " + (i + 1) + ".</b> ";
            caption.append(chart.title);
            figure.appendChild(caption);
        });
        return doc;
    }

    function printReport() {
        if (state.session.rows.length === 0)
            return terval.aviso.warn("La sesión no tiene ejecuciones que informar.");
        let sheet = $("SesInforme");
        if (!sheet) {
            sheet = document.createElement("section");
            sheet.id = "SesInforme";
            document.body.appendChild(sheet);
        }
        sheet.replaceChildren(report());
        document.body.classList.add("imprimir-sesion");
        const done = () => document.body.classList.remove("imprimir-sesion");
        window.addEventListener("afterprint", done, { once: true });
        window.print();
        setTimeout(done, 0);
    }

    // ---- Runs of the simulator ----------------------------------------------------------

    // A run of the simulator's window that gave valid results: a new row.
    function runFinished(event) {
        const { input, outcome } = event.detail;
        if (!outcome || outcome.outcome !== "ok") return;
        // Enter pressed twice on the same boxes runs them again, but adds no second row.
        if (M.repeatsLastRun(state.session, input)) {
            $("sbrMensaje").textContent =
                "Listo!!!! Igual que la ejecución anterior: no se añade a " + "la sesión.";
            return;
        }
        M.addRun(state.session, input, outcome.results, undefined, outcome.solution);
        save();
        fillTable();
    }

    function wire(storage) {
        const panel = terval.tabs.add("sesion", "Sesión de laboratorio");
        panel.innerHTML = markup;
        $("SesAyuda").textContent =
            "Cada cálculo del simulador que da resultados añade una fila. Escriba en las " +
            "columnas amarillas los valores medidos en el equipo (ºC y kg/s; coma o punto " +
            "decimal). Diferencias: simulado − medido, en K para las temperaturas y en % del " +
            "valor medido para los flujos; se marcan en rojo las mayores de " +
            M.largeTemperatureDeviation +
            " K o del " +
            M.largeFlowDeviation +
            " %.";
        state.storage = storage === undefined ? safeStorage() : storage;
        const kept = state.storage
            ? M.loadStored(state.storage)
            : {
                  session: M.newSession(),
                  problem:
                      "Este navegador no deja guardar datos a la página: la sesión se perderá " +
                      "al cerrarla. Guárdela como archivo con «Guardar sesión (JSON)».",
              };
        state.session = kept.session;
        state.readOnly = !!kept.readOnly;
        showStorage(kept.problem && !kept.setAside ? kept.problem : "");
        fillTable();
        if (kept.problem && kept.setAside) terval.aviso.warn(kept.problem);
        $("SesElegirGrupo").addEventListener("click", chooseGroup);
        $("SesNueva").addEventListener("click", newSession);
        $("SesExportar").addEventListener("click", exportSession);
        $("SesCSV").addEventListener("click", exportCsv);
        $("SesImportar").addEventListener("click", () => $("SesArchivo").click());
        $("SesArchivo").addEventListener("change", () => {
            const file = $("SesArchivo").files[0];
            $("SesArchivo").value = "";
            if (file) importFile(file);
        });
        $("SesBorrar").addEventListener("click", deleteChosen);
        $("SesImprimir").addEventListener("click", printReport);
        document.addEventListener("terval-corrida", runFinished);
        // The page open in two windows: a change saved by the other is taken here at once, so
        // that neither overwrites the other's runs.
        window.addEventListener("storage", (event) => {
            if (
                event.key !== M.keyOf(state.session.group) ||
                event.newValue === null ||
                state.readOnly
            )
                return;
            const read = M.fromJson(event.newValue);
            if (!read.session) return;
            state.session = read.session;
            fillTable();
        });
        document.addEventListener("terval-vista", (event) => {
            if (event.detail === "pestana-sesion") drawPlots();
        });
    }

    function safeStorage() {
        try {
            const s = window.localStorage;
            s.getItem(M.storageKey);
            return s;
        } catch (e) {
            return null;
        }
    }

    terval.sessionWindow = { wire, state, importFile, report, charts, chooseGroup, useGroup };
})(globalThis.terval || (globalThis.terval = {}));
