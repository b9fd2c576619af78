// The main window: the unit's schematic with its input boxes at the instruments, the run of
// "CALCULAR!!!!" and the result boxes with their unit lists, as the desktop window has them.
(function (terval) {
    "use strict";
    const {
        leadingNumber,
        shownNumber,
        shownResult,
        passFileContents,
        shownTemperature,
        checkRun,
        correction,
    } = terval.core;
    const $ = (id) => document.getElementById(id);

    const state = {
        tables: null, // the barometer correction tables
        images: {}, // the pictures that are drawn afresh, by name (SVG text)
        pressCount: 0, // presses of "CALCULAR!!!!"
        running: false,
        searching: false, // scans around a refused run are on (CALCULAR!!!! waits for them)
        nearby: null, // their engines, made at the first refused run
        nearbyTimeLimitMs: null, // their time bound; null: the core's
        results: null, // the results on show, ºC and kg/s, or null
        resultsBytes: null, // their resultados.txt, as the engine wrote it
        rotameter: null, // the rotameter reading taken, or null before one is taken
        solution: null, // how the condenser of the results on show was solved
        stale: false, // the results on show answer earlier inputs
        changedDuringRun: false,
        lastOutcome: null,
    };

    // The result boxes: box, unit list (null for a flow), value of the results, and the
    // decimals resultados.txt writes it with.
    const resultRows = [
        ["lblT2", "listT2", "t2", 2],
        ["lblT3", "listGradosT3", "t3", 2],
        ["lblT4", "ListT4", "t4", 2],
        ["lblT5", "listT5", "t5", 2],
        ["lblT6", "listT6", "t6", 2],
        ["lblFlujoEvap", null, "flowEvap", 7],
        ["lblFlujoCond", null, "flowCond", 7],
    ];

    // The decimal separator of the user's language, for the numbers on show; found once for
    // each language, as every number shown asks for it.
    let point = null;
    globalThis.addEventListener("languagechange", () => {
        point = null;
    });
    function localePoint() {
        if (point !== null) return point;
        try {
            const part = new Intl.NumberFormat(navigator.language)
                .formatToParts(1.5)
                .find((p) => p.type === "decimal");
            point = part ? part.value : ".";
        } catch (e) {
            point = ".";
        }
        return point;
    }

    // A number too wide for its box is rounded to what fits; the whole value is its tooltip.
    function showFitted(box, text) {
        box.textContent = text;
        box.title = "";
        const m = /^(-?\d+)([.,])(\d+)$/.exec(text);
        if (!m || box.scrollWidth <= box.clientWidth) return;
        for (let decimals = m[3].length - 1; decimals >= 0; decimals--) {
            let shorter = Number(m[1] + "." + m[3]).toFixed(decimals);
            if (shorter.includes(".")) shorter = shorter.replace(/0+$/, "").replace(/\.$/, "");
            if (shorter === "-0") shorter = "0";
            box.textContent = shorter.replace(".", m[2]);
            if (box.scrollWidth <= box.clientWidth) break;
        }
        box.title = text;
    }

    function showResult([boxId, listId, key, decimals]) {
        const box = $(boxId);
        if (!state.results) {
            showFitted(box, "");
            return;
        }
        const value = state.results[key];
        // Entries K, ºC, ºF stand for the unit codes 1, 2, 3.
        const shown = listId ? shownTemperature(value, $(listId).selectedIndex + 1) : value;
        showFitted(box, shownResult(shown, decimals, localePoint()));
        if (boxId === "lblT4") markT4();
    }

    // A T4 that is the saturation temperature by the engine's rule shows in another colour,
    // with the reason on its tooltip.
    function markT4() {
        const box = $("lblT4");
        const marked = state.results !== null && terval.core.t4WithoutSuperheating(state.results);
        box.classList.toggle("sin-sobrecalentamiento", marked);
        if (marked)
            box.title =
                terval.core.t4WithoutSuperheatingNote() + (box.title ? "\n\n" + box.title : "");
    }

    // How the condenser of the results on show was solved, in the status bar.
    function showSolution() {
        const panel = $("sbrSolucion");
        const said = state.results
            ? terval.core.solutionText(
                  Object.assign({}, state.results, { solution: state.solution })
              )
            : { text: "", tooltip: "" };
        panel.textContent = said.text;
        panel.title = said.tooltip;
    }

    // The cooling-water flow the reading stands for, in units a report uses, at the T1 of the
    // boxes.
    function showFlow() {
        const box = $("lblCaudal");
        if (state.rotameter === null) {
            box.textContent = "";
            box.title = "";
            return;
        }
        const note = terval.core.flowNote(
            state.rotameter,
            inletUnit(),
            $("TextT1").value,
            localePoint()
        );
        box.textContent = note.text;
        box.title = note.tooltip;
    }

    function showResults(results, bytes) {
        state.results = results;
        state.resultsBytes = results ? bytes : null;
        resultRows.forEach(showResult);
        showSolution();
        markResultsStale(false);
    }

    // Results of earlier inputs are dimmed, and the status bar says so, until the next run.
    function markResultsStale(stale) {
        stale = stale && state.results !== null;
        if (stale === state.stale) return;
        state.stale = stale;
        for (const [boxId] of resultRows) $(boxId).classList.toggle("anterior", stale);
        if (stale)
            $("sbrMensaje").textContent = "Resultados de la corrida anterior: pulse CALCULAR!!!!";
    }

    function inputChanged() {
        showFlow();
        if (state.running) state.changedDuringRun = true;
        if (state.results) markResultsStale(true);
    }

    // ---- The drawing follows the inputs ----------------------------------------------------

    function showGauge(psig) {
        const angle = terval.core.needleAngle(psig);
        const needle = document.querySelector("#inter #aguja");
        if (needle)
            needle.parentNode.setAttribute("transform", "rotate(" + angle.toFixed(2) + " 100 132)");
    }

    function showTubes(level) {
        // The liquid's place in twips, at 12.5 twips a pixel as the desktop draws it.
        const tubes = $("Tubos");
        const { top, height } = terval.core.tubesLiquid(level);
        tubes.style.top = Math.round(top / 12.5) + "px";
        tubes.style.height = Math.round(height / 12.5) + "px";
    }

    function showRotameterButton(reading) {
        const rise = terval.core.floatRise(reading);
        const svg = state.images["rotametro-boton.svg"].replace(
            'transform="translate(0 0)"',
            'transform="translate(0 -' + rise.toFixed(2) + ')"'
        );
        $("rotametro-boton").src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
    }

    // ---- Inputs -----------------------------------------------------------------------------

    // The numeric boxes take digits, signs, commas and points; anything else is refused with
    // a beep.
    function filterKeys(box) {
        box.addEventListener("beforeinput", (event) => {
            if (!event.inputType.startsWith("insert") || event.inputType === "insertLineBreak")
                return;
            const text =
                event.data !== null && event.data !== undefined
                    ? event.data
                    : event.dataTransfer
                      ? event.dataTransfer.getData("text/plain")
                      : "";
            if (!/^[0-9+,.-]*$/.test(text)) {
                event.preventDefault();
                terval.aviso.beep();
            }
        });
    }

    function levelTextChanged() {
        const text = $("TextNivel").value;
        // An emptied box stays empty, and the bar and the tubes where they were: the run then
        // says that data are missing.
        if (text === "") return;
        const bar = $("VSNivel");
        const v = leadingNumber(text);
        const full = terval.core.ranges().levelMax;
        if (v > full) {
            // The bar shows full tubes, but the text stays as typed: the run refuses a level
            // longer than the tubes instead of taking another one.
            bar.value = String(full);
            showTubes(full);
            return;
        }
        // A level below 1 cm keeps the bar at its bottom end.
        const level = Math.min(full, Math.max(Number(bar.min), Math.floor(v)));
        if (Number(bar.value) !== level) {
            bar.value = String(level);
            levelBarChanged();
        }
    }

    function levelBarChanged() {
        $("TextNivel").value = $("VSNivel").value;
        showTubes(Number($("VSNivel").value));
    }

    // The unit code of T1's list (its entries K, ºC, ºF stand for 1, 2, 3), or null when none is
    // chosen.
    function inletUnit() {
        const index = $("ListT1").selectedIndex;
        return index >= 0 ? index + 1 : null;
    }

    function boxes() {
        return {
            TextPress: $("TextPress").value,
            TextNivel: $("TextNivel").value,
            TextT1: $("TextT1").value,
            unit: inletUnit(),
            rotameter: state.rotameter,
            TextTamb: $("TextTamb").value,
            TextPamb: $("TextPamb").value,
            method: $("OpCOCO").checked ? 1 : 0,
        };
    }

    function correctPressure() {
        const c = correction(boxes(), state.tables, localePoint());
        if (c.message) {
            // A refused correction leaves no earlier corrected value beside these values.
            $("TextPambc").value = "";
            terval.aviso.warn(c.message);
            return;
        }
        $("TextPambc").value = shownNumber(c.value, localePoint());
    }

    function setRotameterReading(reading) {
        if (state.rotameter !== reading) inputChanged();
        state.rotameter = reading;
        $("Label9").textContent = shownNumber(reading, localePoint()) + " GPM";
        showFlow();
        showRotameterButton(reading);
    }

    // ---- The run ----------------------------------------------------------------------------

    function setRunning(running) {
        state.running = running;
        $("ComaCalcular").disabled = running || state.searching;
        $("Commpress").disabled = running || state.searching;
    }

    // The eight PASS.txt values the boxes hold, checked as "CALCULAR!!!!" checks them (not a
    // press); null after its "AVISO" (none when quiet) when they do not pass.
    function checkedInput(quiet) {
        const checked = checkRun(boxes(), state.tables, localePoint());
        if (checked.message) {
            if (!quiet) terval.aviso.warn(checked.message);
            return null;
        }
        return checked.input;
    }

    function runSimulation() {
        if (state.running || state.searching) return Promise.resolve();
        state.pressCount++;
        const checked = checkRun(boxes(), state.tables, localePoint());
        if (checked.message) {
            if (checked.correctionRefused) $("TextPambc").value = "";
            return terval.aviso.warn(checked.message);
        }
        $("TextPambc").value = shownNumber(checked.corrected, localePoint());
        $("sbrMensaje").textContent = "Calculando...";
        setRunning(true);
        state.changedDuringRun = false;
        const clicked = performance.now();
        return terval.engine.run(passFileContents(checked.input), checked.input).then((outcome) => {
            setRunning(false);
            state.lastOutcome = outcome;
            // A run without valid results leaves no earlier run's numbers on show.
            state.solution = outcome.solution || null;
            showResults(outcome.outcome === "ok" ? outcome.results : null, outcome.resultsBytes);
            $("sbrMensaje").textContent = outcome.outcome === "ok" ? "Listo!!!!" : "";
            markResultsStale(state.changedDuringRun);
            outcome.shownAfterMs = performance.now() - clicked;
            // The lab session keeps every run that gave results.
            document.dispatchEvent(
                new CustomEvent("terval-corrida", { detail: { input: checked.input, outcome } })
            );
            document.body.dataset.corridas = String(
                Number(document.body.dataset.corridas || 0) + 1
            );
            if (outcome.outcome === "ok") return undefined;
            const message = terval.core.outcomeMessage(outcome);
            if (outcome.outcome === "failed" && outcome.exitCode === 7)
                return lookForAnswersNearby(message, checked.input);
            return terval.aviso.warn(message);
        });
    }

    // A run the model does not answer: its AVISO says so at once, and adds where the model
    // does answer with one input changed once short scans around the run have found it (the
    // buttons wait for them). Closing the AVISO before stops the scans.
    function lookForAnswersNearby(message, input) {
        const searching = "Buscando condiciones cercanas en las que el modelo responde...";
        if (!state.nearby) {
            let cores = Number(navigator.hardwareConcurrency);
            cores = Number.isFinite(cores) && cores >= 1 ? Math.min(cores, 32) : 4;
            // The search runs as many engines as the machine has cores.
            state.nearby = terval.nearest.NearbyConditions({
                spawn: terval.engine.spawnWorker,
                parallel: cores,
            });
        }
        state.searching = true;
        setRunning(state.running);
        $("sbrMensaje").textContent = searching;
        document.body.dataset.cercanas = "buscando";
        const whole = state.nearby.start(input, state.nearbyTimeLimitMs).then((found) => {
            state.searching = false;
            setRunning(state.running);
            if ($("sbrMensaje").textContent === searching) $("sbrMensaje").textContent = "";
            document.body.dataset.cercanas = "listo";
            const nearby = terval.core.nearbyText(input, found, localePoint());
            return nearby ? message + "\n\n" + nearby : message;
        });
        const closed = terval.aviso.warn(message + "\n\n" + searching, whole);
        closed.then(() => state.nearby.cancel());
        return closed;
    }

    // Another time bound for the scans around a refused run (the tests give a loaded machine
    // more time).
    function setNearbyTimeLimit(milliseconds) {
        state.nearbyTimeLimitMs = milliseconds;
    }

    // ---- Status bar -------------------------------------------------------------------------

    function updateClock() {
        const now = new Date();
        $("sbrFecha").textContent = now.toLocaleDateString("es-ES", {
            day: "2-digit",
            month: "2-digit",
            year: "2-digit",
        });
        $("sbrHora").textContent = now.toLocaleTimeString("es-ES", {
            hour: "2-digit",
            minute: "2-digit",
        });
    }

    // A unit list holds the units' names in the order of their codes (1, 2, 3), ºC selected.
    function fillUnitList(list) {
        const names = terval.core.unitNames();
        for (const code of Object.keys(names).sort()) list.add(new Option(names[code]));
        list.selectedIndex = 1;
    }
    function fillUnitLists() {
        for (const list of document.querySelectorAll("select.unidades")) fillUnitList(list);
    }

    function wire(tables, images) {
        state.tables = tables;
        state.images = images;
        fillUnitLists();
        for (const id of ["TextT1", "TextNivel", "TextPamb", "TextPress", "TextTamb"])
            filterKeys($(id));
        $("TextPress").addEventListener("input", () =>
            showGauge(leadingNumber($("TextPress").value))
        );
        $("TextNivel").addEventListener("input", levelTextChanged);
        // The bar's top end is the whole length of the tubes, the highest level the checks take.
        $("VSNivel").max = String(terval.core.ranges().levelMax);
        $("VSNivel").addEventListener("input", levelBarChanged);
        $("CommandRot").addEventListener("click", () =>
            terval.rotameter.open(state.rotameter, setRotameterReading, localePoint())
        );
        $("Commpress").addEventListener("click", correctPressure);
        // Every input of a run; the result unit lists only convert and are not among them.
        for (const id of ["TextPress", "TextNivel", "VSNivel", "TextT1", "TextTamb", "TextPamb"])
            $(id).addEventListener("input", inputChanged);
        for (const id of ["OpCOCO", "OpEqBi", "ListT1"])
            $(id).addEventListener("change", inputChanged);
        // Enter in a box presses the default button, "CALCULAR!!!!".
        $("Form1").addEventListener("submit", (event) => {
            event.preventDefault();
            runSimulation();
        });
        for (const row of resultRows)
            if (row[1]) $(row[1]).addEventListener("change", () => showResult(row));
        showGauge(0);
        showTubes(0);
        showRotameterButton(3);
        showResults(null, null);
        updateClock();
        setInterval(updateClock, 1000);
        // The browser tells the Num Lock state with each key.
        for (const type of ["keydown", "keyup"])
            document.addEventListener(type, (event) => {
                if (event.getModifierState)
                    $("sbrNumLock").textContent = event.getModifierState("NumLock") ? "NÚM" : "";
            });
    }

    terval.form1 = {
        wire,
        state,
        runSimulation,
        filterKeys,
        setRotameterReading,
        checkedInput,
        localePoint,
        setNearbyTimeLimit,
        fillUnitList,
    };
})(globalThis.terval || (globalThis.terval = {}));
