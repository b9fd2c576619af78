// The results handed on: resultados.txt downloaded byte for byte as the engine wrote it,
// printed (an empty line, then its lines) or copied as text. Only the results on show: never
// those of an earlier run.
(function (terval) {
    "use strict";
    const state = terval.form1.state;

    function hasResults(refusal) {
        if (!state.resultsBytes) terval.aviso.warn(refusal);
        return state.resultsBytes !== null;
    }

    function resultsText() {
        return new TextDecoder("windows-1252").decode(state.resultsBytes);
    }

    function save() {
        if (!hasResults("No hay resultados de la última simulación que guardar.")) return;
        terval.plot.download(state.resultsBytes, "resultados.txt", "text/plain");
    }

    function print() {
        if (!hasResults("No hay resultados de la última simulación que imprimir.")) return;
        const lines = resultsText().split("\r\n");
        if (lines[lines.length - 1] === "") lines.pop();
        document.getElementById("impresion").textContent = "\n" + lines.join("\n");
        window.print();
    }

    function copy() {
        if (!hasResults("No hay resultados de la última simulación que copiar.")) return;
        copyText(resultsText(), "No se pudieron copiar los resultados al portapapeles.");
    }

    // Puts text on the clipboard; `failure` is the "AVISO" when the browser does not let it.
    function copyText(text, failure) {
        const fallback = () => {
            const area = document.createElement("textarea");
            area.value = text;
            document.body.appendChild(area);
            area.select();
            const done = document.execCommand("copy");
            area.remove();
            if (!done) terval.aviso.warn(failure);
        };
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(text).catch(fallback);
        else fallback();
    }

    function wire() {
        const printout = document.createElement("pre");
        printout.id = "impresion";
        document.body.appendChild(printout);
        document.getElementById("mnuGC").addEventListener("click", save);
        document.getElementById("mnuImprimir").addEventListener("click", print);
        document.getElementById("mnuCopiar").addEventListener("click", copy);
    }

    terval.files = { wire, save, print, copy, copyText };
})(globalThis.terval || (globalThis.terval = {}));
