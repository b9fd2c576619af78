// The page's start: the rules core started, the data it carries unpacked, the engine prepared in
// its worker, the window wired, the schematic scaled to the browser's width. body[data-listo]
// tells that the page is ready for a run.
(function (terval) {
    "use strict";
    const $ = (id) => document.getElementById(id);

    // The schematic at the largest scale that fits the window: 1280 × 800 shows it whole, a
    // tablet's 768 px width shows it smaller.
    function fit() {
        const room = window.innerWidth - 8;
        const height =
            window.innerHeight - $("barra").offsetHeight - $("StatusBar").offsetHeight - 12;
        const scale = Math.max(0.5, Math.min(room / 1138, Math.max(height, 400) / 620, 1.25));
        document.documentElement.style.setProperty("--escala", scale.toFixed(4));
    }

    async function start() {
        const started = performance.now();
        // The rules first: every part of the window asks them. The tables and the manual, which
        // the page carries packed as its code, are unpacked meanwhile.
        terval.aviso.wire();
        const carried = (id) =>
            terval
                .unpack($(id).textContent)
                .then((bytes) => JSON.parse(new TextDecoder().decode(bytes)));
        let data, manual;
        try {
            [, data, manual] = await Promise.all([
                terval.startCore(globalThis.createCore, $("datos-nucleo").textContent),
                carried("datos-tablas"),
                carried("datos-ayuda"),
            ]);
        } catch (error) {
            terval.aviso.warn(
                "No se pudieron preparar las reglas del simulador en este navegador (" +
                    error.message +
                    ")."
            );
            return;
        }
        const encoder = new TextEncoder();
        const engineFiles = {};
        for (const name of ["bd.txt", "bd2.txt", "bd3.txt", "bd4.txt"])
            engineFiles[name] = encoder.encode(data[name]);
        const tables = terval.core.loadTables(data["temperatura.txt"], data["latitud.txt"]);
        if (tables.message) {
            terval.aviso.warn(tables.message);
            return;
        }
        terval.tabs.wire();
        terval.rotameter.wire();
        terval.form1.wire(tables, data.images);
        terval.files.wire();
        terval.help.wire(manual);
        terval.core.loadDensity(data["bd.txt"]);
        terval.studyWindow.wire();
        terval.sessionWindow.wire();
        $("mnuAcercaDe").addEventListener("click", () => $("frmAbout").showModal());
        $("AboutAceptar").addEventListener("click", () => $("frmAbout").close());
        fit();
        window.addEventListener("resize", fit);
        const wasm = $("datos-motor").textContent;
        terval.engine.prepare($("fuente-trabajador").textContent, wasm, engineFiles).then(
            () => {
                document.body.dataset.listo = String(Math.round(performance.now() - started));
            },
            (error) => {
                terval.aviso.warn(
                    "No se pudo preparar el programa de simulación en este navegador (" +
                        error.message +
                        ")."
                );
            }
        );
    }

    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
    else start();
})(globalThis.terval || (globalThis.terval = {}));
