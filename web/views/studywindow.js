// The page's parameter study, as the desktop's study window: the base case from the simulator's
// boxes with the same checks, one condition varied over a range, the points run in parallel
// engine workers, a table with the desktop's columns and reasons, a plot, and the table saved
// as the CSV terval-estudio writes.
(function (terval) {
    "use strict";
    const { parseNumber, shownNumber, shownQuantity } = terval.core;
    const C = terval.core;
    const { plainPoint } = terval.studyRun;
    const $ = (id) => document.getElementById(id);

    // A range that suits each variable, in its unit (T1 in ºC), with its step.
    const sweeps = {
        t1: [20, 95, 2.5],
        presion: [2, 40, 2],
        nivel: [10, 140, 10],
        rotametro: [3, 30, 1],
    };
    const outputNames = ["T2", "T3", "T4", "T5", "T6", "Mevap", "Mcond"];

    const state = {
        base: null,
        variable: "t1",
        runner: null,
        points: [],
        redraw: null,
        unshown: [],
        drawGapMs: 150,
        parallel: 0,
        // The quick scan of where the model answers at the base case, in engines of
        // its own; the range it finds is offered unless one has been typed.
        scanner: null,
        scan: null,
        rangeEdited: false,
        starting: false,
        rangeTimeLimitMs: null,
    }; // null: the core's bound

    const markup = `
<h2 class="vista-titulo">Estudio paramétrico</h2>
<div class="est-plan">
  <fieldset>
    <legend>Caso base (ventana principal)</legend>
    <p id="EstBase" aria-live="polite"></p>
  </fieldset>
  <fieldset>
    <legend>Variable del estudio</legend>
    <label for="EstVariable">Variable:</label>
    <select id="EstVariable">
      <option value="t1">T1, entrada del agua</option>
      <option value="presion">Presión de operación</option>
      <option value="nivel">Nivel de los tubos</option>
      <option value="rotametro">Rotámetro</option>
    </select>
    <label for="EstDesde" id="EstDesdeTitulo">Desde:</label>
    <input id="EstDesde" type="text" inputmode="decimal" size="8">
    <label for="EstHasta" id="EstHastaTitulo">Hasta:</label>
    <input id="EstHasta" type="text" inputmode="decimal" size="8">
    <span class="est-modo">
      <input type="radio" name="EstModo" id="EstOpPuntos" checked>
      <label for="EstOpPuntos">Número de puntos:</label>
      <input id="EstPuntos" type="number" min="2" max="500" value="30" size="5">
      <input type="radio" name="EstModo" id="EstOpPaso">
      <label for="EstOpPaso">Paso:</label>
      <input id="EstPaso" type="text" inputmode="decimal" size="6" disabled
             title="Si el paso no divide el rango, el estudio acaba igualmente en «Hasta»: el último intervalo es más corto.">
    </span>
    <span class="est-modo">
      <label for="EstMetodo">Evaporador:</label>
      <select id="EstMetodo">
        <option value="nueva">Nueva correlación</option>
        <option value="bibliografica">Ecuaciones Bibliográficas</option>
        <option value="ambos">Ambos métodos (dos series)</option>
      </select>
    </span>
    <p id="EstRango" aria-live="polite"></p>
    <p id="EstNotaPuntos" aria-live="polite" hidden></p>
  </fieldset>
  <div class="est-marcha">
    <button type="button" id="EstCalcular">Calcular</button>
    <button type="button" id="EstCancelar" disabled>Cancelar</button>
    <progress id="EstProgreso" value="0" max="1" aria-labelledby="EstProgresoTexto"></progress>
    <span id="EstProgresoTexto" aria-live="polite"></span>
  </div>
</div>
<fieldset class="est-resultados">
  <legend>Resultados</legend>
  <label for="EstUnidad">Temperaturas en:</label>
  <select id="EstUnidad"></select>
  <span id="EstSalidas"></span>
  <div id="EstGrafico" class="grafico" role="img" aria-label="Gráfico del estudio"></div>
  <div class="est-exportar">
    <label for="EstDialecto">Tabla:</label>
    <select id="EstDialecto">
      <option value="coma">CSV con punto y coma y coma decimal</option>
      <option value="punto">CSV con comas y punto decimal</option>
    </select>
    <button type="button" id="EstCSV">Guardar tabla (CSV)</button>
    <button type="button" id="EstCopiar">Copiar tabla</button>
    <button type="button" id="EstPNG">Guardar gráfico (PNG)</button>
    <button type="button" id="EstSVG">Guardar gráfico (SVG)</button>
  </div>
  <div class="tabla-marco"><table id="EstTabla" class="tabla"></table></div>
</fieldset>`;

    function displayUnit() {
        return $("EstUnidad").selectedIndex + 1;
    }

    function showBase() {
        const b = state.base;
        const n = (v) => shownNumber(v, terval.form1.localePoint());
        $("EstBase").textContent =
            b === null
                ? ""
                : "T1: " +
                  n(b.t1) +
                  " " +
                  C.unitName(b.unit) +
                  "    Tamb: " +
                  n(b.tamb) +
                  " ºC\n" +
                  "Pamb corregida: " +
                  n(b.pamb) +
                  " mmHg\n" +
                  "Presión: " +
                  n(b.pressure) +
                  " psig    Nivel: " +
                  n(b.level) +
                  " cm\n" +
                  "Rotámetro: " +
                  n(b.rotameter) +
                  " GPM";
    }

    // The base case: what the simulator's boxes hold, checked as "CALCULAR!!!!" checks them
    // (the same "AVISO", unless quiet); false when they do not pass.
    function takeBase(quiet) {
        const checked = terval.form1.checkedInput(quiet);
        if (!checked) return false;
        const unitChanged = !state.base || state.base.unit !== checked.unit;
        const pass = terval.core.passFileContents;
        const changed = unitChanged || pass(checked) !== pass(state.base);
        state.base = checked;
        showBase();
        // Another base case answers over another range: found again, unless typed by hand (and
        // not while a study is being started from the boxes as they are).
        if (unitChanged || (changed && !state.rangeEdited && !state.starting)) variableChanged();
        return true;
    }

    function variableChanged() {
        const v = $("EstVariable").value;
        let [from, to, step] = sweeps[v];
        const unit = state.base ? state.base.unit : 2;
        if (v === "t1") {
            from = terval.core.shownTemperature(from, unit);
            to = terval.core.shownTemperature(to, unit);
            if (unit === 3) step = (step * 9) / 5;
        }
        const point = terval.form1.localePoint();
        $("EstDesde").value = shownNumber(from, point);
        $("EstHasta").value = shownNumber(to, point);
        $("EstPaso").value = shownNumber(step, point);
        const title = C.variableTitle(v, unit);
        const inUnit = title.slice(title.lastIndexOf("("));
        $("EstDesdeTitulo").textContent = "Desde " + inUnit + ":";
        $("EstHastaTitulo").textContent = "Hasta " + inUnit + ":";
        state.rangeEdited = false;
        showPlanNote();
        scanRange();
    }

    // The default range is where the model answers at this base case; the whole range of the
    // variable stands in the boxes meanwhile.
    function scanRange() {
        if (!state.base) return;
        if (!state.scanner)
            state.scanner = terval.studyRun.StudyRun({
                spawn: terval.engine.spawnWorker,
                parallel: parallelRuns(),
            });
        const scan = terval.scan.RangeScan({
            runner: state.scanner,
            onFinished: (result) => scanFinished(scan, result),
        });
        const earlier = state.scan;
        state.scan = scan;
        if (earlier) earlier.cancel();
        $("EstRango").textContent = "Buscando el rango en que responde el modelo...";
        document.body.dataset.rango = "buscando";
        scan.start({
            base: state.base,
            variable: $("EstVariable").value,
            timeLimitMs: state.rangeTimeLimitMs,
        });
    }

    function scanFinished(scan, result) {
        // A scan that another has taken the place of says nothing.
        if (scan !== state.scan) return;
        state.scan = null;
        document.body.dataset.rango = "listo";
        const point = terval.form1.localePoint();
        $("EstRango").textContent = terval.core.scanText(result, point);
        const range = terval.core.answeringRange(result);
        if (range === null) return;
        // A study started meanwhile runs the boxes as they were shown.
        if (state.rangeEdited || state.starting || range.from === range.to) return;
        $("EstDesde").value = shownNumber(range.from, point);
        $("EstHasta").value = shownNumber(range.to, point);
        $("EstPaso").value = shownNumber(
            terval.core.offeredStep(range.to - range.from, scan.plan.variable),
            point
        );
        showPlanNote();
    }

    // ---- The run ------------------------------------------------------------------------

    function plan() {
        const p = {
            base: state.base,
            variable: $("EstVariable").value,
            methods: $("EstMetodo").value,
        };
        for (const [id, name, key] of [
            ["EstDesde", "Desde", "from"],
            ["EstHasta", "Hasta", "to"],
        ]) {
            const v = parseNumber($(id).value);
            if (v === null) return { problem: terval.core.studyBoxProblem(name, $(id).value) };
            p[key] = v;
        }
        if ($("EstOpPaso").checked) {
            p.step = parseNumber($("EstPaso").value);
            if (p.step === null)
                return { problem: terval.core.studyBoxProblem("Paso", $("EstPaso").value) };
        } else {
            p.points = Math.round(Number($("EstPuntos").value));
            if (!Number.isFinite(p.points)) p.points = 0;
        }
        return { plan: p };
    }

    // Under the boxes, where the points differ from what they ask: a last interval shorter
    // than the step, or the whole readings a rotameter study takes.
    function showPlanNote() {
        const planned = state.base ? plan() : { problem: "" };
        const note = planned.plan
            ? C.studyValuesNote(planned.plan, terval.form1.localePoint())
            : "";
        $("EstNotaPuntos").textContent = note;
        $("EstNotaPuntos").hidden = note === "";
    }

    // As many engines at once as the browser says it has cores (the benchmark may set another
    // number with setParallel before a study).
    function parallelRuns() {
        if (state.parallel) return state.parallel;
        const cores = Number(navigator.hardwareConcurrency);
        return Number.isFinite(cores) && cores >= 1 ? Math.min(cores, 32) : 4;
    }

    function setParallel(count) {
        for (const runner of [state.runner, state.scanner]) if (runner) runner.close();
        state.runner = null;
        state.scanner = null;
        state.scan = null;
        state.parallel = count;
    }

    // Another time bound for the scan of the range (the tests give a loaded machine more time).
    function setRangeTimeLimit(milliseconds) {
        state.rangeTimeLimitMs = milliseconds;
    }

    function start() {
        if (state.runner && state.runner.running) return false;
        // The base case is the simulator's as it is now.
        state.starting = true;
        const taken = takeBase();
        // The study needs the engines more than the range does.
        if (taken && state.scan) state.scan.cancel();
        state.starting = false;
        if (!taken) return false;
        const planned = plan();
        if (planned.problem) {
            terval.aviso.warn(planned.problem);
            return false;
        }
        const read = C.studyInputs(planned.plan);
        if (read.problem) {
            terval.aviso.warn(read.problem);
            return false;
        }
        state.variable = planned.plan.variable;
        if (!state.runner)
            state.runner = terval.studyRun.StudyRun({
                spawn: terval.engine.spawnWorker,
                parallel: parallelRuns(),
                timeLimitMs: terval.engine.timeLimitMs,
                onPoint: pointFinished,
                onFinished: finished,
            });
        setRunning(true);
        delete document.body.dataset.estudio;
        state.runner.start(read.inputs);
        state.points = state.runner.points;
        fillTable();
        showProgress();
        return true;
    }

    function setRunning(running) {
        $("EstCalcular").disabled = running;
        $("EstCancelar").disabled = !running;
    }

    function showProgress() {
        const total = state.points.length;
        const done = state.points.filter((p) => p.finished).length;
        const without = state.points.filter(
            (p) => p.finished && C.pointOutputs(plainPoint(p), 2) === null
        ).length;
        $("EstProgreso").max = Math.max(total, 1);
        $("EstProgreso").value = done;
        $("EstProgresoTexto").textContent =
            total === 0 ? "" : done + " de " + total + " puntos, " + without + " sin solución";
    }

    // The first point shows at once; later ones are shown together a little later (their rows,
    // the bar and the plot), at least 150 ms apart and four times as long apart as the last
    // drawing took, so that the page's drawing, done by the thread that also hands the engines
    // their next points, never holds them up for long.
    function pointFinished(index) {
        state.unshown.push(index);
        if (state.points.filter((p) => p.finished).length === 1) drawPlot();
        else if (!state.redraw) state.redraw = setTimeout(drawPlot, state.drawGapMs);
    }

    function finished() {
        setRunning(false);
        fillTable();
        showProgress();
        document.body.dataset.estudio = String(state.points.length);
    }

    // ---- Table and plot -----------------------------------------------------------------

    function bothMethods() {
        return state.points.some((p) => p.input.method !== state.points[0].input.method);
    }

    function fillTable() {
        const table = $("EstTabla");
        const unit = state.base ? state.base.unit : 2;
        const header = [
            C.variableTitle(state.variable, unit),
            "Método",
            "Caudal (L/min)",
            "Caudal (kg/s)",
        ].concat(C.resultHeader(displayUnit()));
        table.classList.toggle("sin-metodo", !bothMethods());
        const head = document.createElement("thead");
        const tr = head.insertRow();
        header.forEach((title, i) => {
            const th = document.createElement("th");
            th.scope = "col";
            th.textContent = title;
            if (i === 1) th.className = "metodo";
            tr.appendChild(th);
        });
        const body = document.createElement("tbody");
        table.replaceChildren(head, body);
        for (let i = 0; i < state.points.length; i++) body.insertRow();
        for (let i = 0; i < state.points.length; i++) fillRow(i);
        state.unshown = [];
        drawPlot();
    }

    function fillRow(index) {
        const row = $("EstTabla").tBodies[0].rows[index];
        if (!row) return;
        const point = state.points[index];
        const point1 = terval.form1.localePoint();
        row.replaceChildren();
        const cell = (text, className) => {
            const td = row.insertCell();
            td.textContent = text;
            if (className) td.className = className;
            return td;
        };
        cell(shownNumber(C.variedValue(point.input, state.variable), point1));
        cell(point.input.method === 1 ? "nueva" : "bibliográfica", "metodo");
        const flow = terval.core.coolingFlow(point.input);
        cell(shownQuantity(flow.litresPerMinute, "flowLitres", point1));
        cell(
            flow.kgPerSecond === null
                ? ""
                : shownQuantity(flow.kgPerSecond, "flowKilograms", point1)
        );
        const values = C.pointOutputs(plainPoint(point), displayUnit());
        if (values) {
            // With the decimals of the results file: 2 for a temperature, 7 for a flow.
            values.forEach((v, i) =>
                cell(shownQuantity(v, i < 5 ? "temperature" : "massFlow", point1))
            );
            return;
        }
        // A point without results shows why, across the result columns: never a number.
        const why = cell(C.pointState(plainPoint(point)), "motivo");
        why.colSpan = 7;
        if (point.outcome && point.outcome.outcome === "notStarted")
            why.title =
                "No se pudo preparar el programa de simulación en este navegador (" +
                point.outcome.engineMessage +
                ").";
        else if (point.finished) why.title = C.outcomeMessage(plainPoint(point).outcome);
    }

    function plotChart() {
        const unit = displayUnit();
        const base = state.base ? state.base.unit : 2;
        const methods = Array.from(new Set(state.points.map((p) => p.input.method)));
        const series = [];
        // The points whose condenser was solved directly, against each axis.
        const direct = { 1: [], 2: [] };
        outputNames.forEach((name, output) => {
            if (!$("EstVer" + name).checked) return;
            for (const method of methods) {
                // Two neighbours solved differently are not joined: the line breaks between them.
                const points = [];
                let previous = null;
                for (const p of state.points.filter((q) => q.input.method === method)) {
                    const values = C.pointOutputs(plainPoint(p), unit);
                    const x = C.variedValue(p.input, state.variable);
                    const solution = values ? p.outcome.solution || "iterativa" : null;
                    if (solution && previous && solution !== previous)
                        points.push([(points[points.length - 1][0] + x) / 2, null]);
                    previous = solution;
                    points.push([x, values ? values[output] : null]);
                    if (solution === "directa")
                        direct[output >= 5 ? 2 : 1].push([x, values[output]]);
                }
                series.push({
                    name:
                        name +
                        (methods.length < 2 ? "" : method === 1 ? " (nueva)" : " (bibliog.)"),
                    points,
                    axis: output >= 5 ? 2 : 1,
                    dash: method !== 1,
                    color: terval.plot.colors[output],
                });
            }
        });
        for (const axis of [1, 2])
            if (direct[axis].length)
                series.push({
                    name: "Condensador: solución directa",
                    points: direct[axis],
                    axis,
                    line: false,
                    color: "#5a5a5a",
                });
        const xs = state.points.map((p) => C.variedValue(p.input, state.variable));
        const low = Math.min(...xs),
            high = Math.max(...xs);
        return {
            title: plotTitle(),
            xTitle: C.variableTitle(state.variable, base),
            yTitle: "Temperatura (" + C.unitName(unit) + ")",
            y2Title: "Flujo másico (kg/s)",
            series,
            xRange:
                low < high ? [low - (high - low) * 0.04, high + (high - low) * 0.04] : undefined,
        };
    }

    // What the study varied, and every condition it held fixed, as the desktop titles its figure.
    function plotTitle() {
        const b = state.base;
        if (!b) return "";
        const n = (v) => shownNumber(v, terval.form1.localePoint());
        const fixed = [];
        if (state.variable !== "t1") fixed.push("T1 " + n(b.t1) + " " + C.unitName(b.unit));
        if (state.variable !== "presion") fixed.push(n(b.pressure) + " psig");
        if (state.variable !== "nivel") fixed.push("nivel " + n(b.level) + " cm");
        if (state.variable !== "rotametro")
            fixed.push(
                "rotámetro " +
                    n(b.rotameter) +
                    " GPM (" +
                    terval.core.flowLine(terval.core.coolingFlow(b), terval.form1.localePoint()) +
                    ")"
            );
        fixed.push(
            "Tamb " + n(b.tamb) + " ºC",
            "Pamb " + n(terval.core.flowShown(b.pamb)) + " mmHg"
        );
        const methods = Array.from(new Set(state.points.map((p) => p.input.method)));
        if (methods.length === 1)
            fixed.push(methods[0] === 1 ? "nueva correlación" : "ecuaciones bibliográficas");
        const varied = C.variableTitle(state.variable, b.unit);
        return "Estudio de " + varied.slice(0, varied.lastIndexOf(" (")) + "\n" + fixed.join(", ");
    }

    // The plot, and with it the rows of the points finished since it was last drawn and the bar.
    function drawPlot() {
        const started = performance.now();
        clearTimeout(state.redraw);
        state.redraw = null;
        for (const index of state.unshown) fillRow(index);
        state.unshown = [];
        showProgress();
        if (!$("vista-estudio") || !$("vista-estudio").hidden)
            terval.plot.draw($("EstGrafico"), plotChart(), 360);
        state.drawGapMs = Math.max(150, 4 * (performance.now() - started));
    }

    // ---- Export -------------------------------------------------------------------------

    function hasPoints() {
        if (state.points.length === 0)
            terval.aviso.warn("Todavía no hay un estudio que guardar: pulse «Calcular».");
        return state.points.length > 0;
    }

    function saveCsv() {
        if (!hasPoints()) return;
        const bytes = new TextEncoder().encode(
            C.studyCsv(state.points.map(plainPoint), displayUnit(), $("EstDialecto").value)
        );
        terval.plot.download(bytes, "estudio.csv", "text/csv");
    }

    function copyTable() {
        if (!hasPoints()) return;
        terval.files.copyText(
            C.studyText(state.points.map(plainPoint), displayUnit(), terval.form1.localePoint()),
            "No se pudo copiar la tabla al portapapeles."
        );
    }

    function savePlot(kind) {
        if (!hasPoints()) return;
        const chart = plotChart();
        if (kind === "svg")
            terval.plot.download(terval.plot.svg(chart), "estudio.svg", "image/svg+xml");
        else
            terval.plot.png(chart).then(
                (blob) => terval.plot.download(blob, "estudio.png"),
                (e) => terval.aviso.warn(e.message)
            );
    }

    function wire() {
        const panel = terval.tabs.add("estudio", "Estudio paramétrico");
        panel.innerHTML = markup;
        terval.form1.fillUnitList($("EstUnidad"));
        const outputs = $("EstSalidas");
        outputNames.forEach((name, i) => {
            const label = document.createElement("label");
            const box = document.createElement("input");
            box.type = "checkbox";
            box.id = "EstVer" + name;
            box.checked = i === 0 || i === 2 || i === 4;
            box.addEventListener("change", drawPlot);
            label.append(box, " " + name);
            outputs.appendChild(label);
        });
        $("EstVariable").addEventListener("change", variableChanged);
        for (const id of ["EstDesde", "EstHasta", "EstPaso"])
            $(id).addEventListener("input", () => {
                state.rangeEdited = true;
            });
        const mode = () => {
            $("EstPaso").disabled = !$("EstOpPaso").checked;
            $("EstPuntos").disabled = $("EstOpPaso").checked;
            showPlanNote();
        };
        for (const id of ["EstDesde", "EstHasta", "EstPaso", "EstPuntos"])
            $(id).addEventListener("input", showPlanNote);
        $("EstOpPaso").addEventListener("change", mode);
        $("EstOpPuntos").addEventListener("change", mode);
        $("EstCalcular").addEventListener("click", start);
        $("EstCancelar").addEventListener("click", () => state.runner && state.runner.cancel());
        $("EstUnidad").addEventListener("change", fillTable);
        $("EstCSV").addEventListener("click", saveCsv);
        $("EstCopiar").addEventListener("click", copyTable);
        $("EstPNG").addEventListener("click", () => savePlot("png"));
        $("EstSVG").addEventListener("click", () => savePlot("svg"));
        // Opening the tab takes the base case afresh, unless a study is running.
        document.addEventListener("terval-vista", (event) => {
            if (event.detail !== "pestana-estudio") return;
            if (!(state.runner && state.runner.running)) takeBase(true);
            drawPlot();
        });
        window.addEventListener("resize", () => state.points.length && drawPlot());
        variableChanged();
        fillTable();
    }

    terval.studyWindow = { wire, start, state, plotChart, setParallel, setRangeTimeLimit };
})(globalThis.terval || (globalThis.terval = {}));
