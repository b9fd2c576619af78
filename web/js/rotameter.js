// The rotameter dialog "Lectura del rotámetro": the reading (3 to 30 GPM) is taken by dragging
// the float of the drawn rotameter, by the arrow and page keys on it, or typed in TextRota;
// "Aceptar" hands it to the main window. It does not block the main window.
(function (terval) {
    "use strict";
    const min = 3, max = 30;
    let reading = min;
    let onAccept = null;

    // The float's top in the dialog's design, twips: 2895 at reading 3, 510 at 30; the picture
    // of the rotameter starts at 15 twips.
    function floatTop(r) {
        return (3160 - r * 2385 / 27) / 12.5 - 1;
    }
    function readingAt(y) {
        return Math.min(max, Math.max(min, Math.round((3160 - (y + 1) * 12.5) * 27 / 2385)));
    }

    function show(r, fromBox) {
        reading = r;
        document.getElementById("indicador").style.top = floatTop(r) + "px";
        document.getElementById("Image1").setAttribute("aria-valuenow", String(r));
        if (!fromBox) document.getElementById("TextRota").value = String(r);
    }

    // The whole-number reading typed, or null.
    function typed() {
        const text = document.getElementById("TextRota").value.trim();
        if (!/^\d+$/.test(text)) return null;
        const r = Number(text);
        return r >= min && r <= max ? r : null;
    }

    // Opens the dialog at the reading in force (3 before any), or brings it forward.
    function open(current, accept) {
        const dialog = document.getElementById("Dialog");
        onAccept = accept;
        if (!dialog.open) {
            show(current >= min && current <= max ? current : min, false);
            dialog.show();
        }
        document.getElementById("Image1").focus();
    }

    function wire() {
        const dialog = document.getElementById("Dialog");
        const tube = document.getElementById("Image1");
        const box = document.getElementById("TextRota");
        let dragging = false;
        const follow = (event) => show(readingAt(event.clientY - tube.getBoundingClientRect().top), false);
        tube.addEventListener("pointerdown", (event) => {
            dragging = true;
            tube.setPointerCapture(event.pointerId);
            follow(event);
        });
        tube.addEventListener("pointermove", (event) => {
            if (dragging) follow(event);
        });
        tube.addEventListener("pointerup", () => { dragging = false; });
        tube.addEventListener("keydown", (event) => {
            const steps = { ArrowUp: 1, ArrowRight: 1, ArrowDown: -1, ArrowLeft: -1,
                            PageUp: 2, PageDown: -2 };
            let r = null;
            if (event.key in steps) r = reading + steps[event.key];
            else if (event.key === "Home") r = min;
            else if (event.key === "End") r = max;
            if (r === null) return;
            event.preventDefault();
            show(Math.min(max, Math.max(min, r)), false);
        });
        box.addEventListener("input", () => {
            const r = typed();
            if (r !== null) show(r, true);
        });
        box.addEventListener("keydown", (event) => {
            if (event.key === "Enter") {
                event.preventDefault();
                document.getElementById("OKButton").click();
            }
        });
        document.getElementById("OKButton").addEventListener("click", () => {
            const r = typed();
            if (r === null) {
                terval.aviso.warn("La lectura del rotámetro debe estar entre 3 y 30 GPM.");
                return;
            }
            dialog.close();
            if (onAccept) onAccept(r);
        });
        document.getElementById("CancelButton").addEventListener("click", () => dialog.close());
        dialog.addEventListener("keydown", (event) => {
            if (event.key === "Escape") {
                event.preventDefault();
                dialog.close();
            }
        });
    }

    terval.rotameter = { open, wire };
})(globalThis.terval || (globalThis.terval = {}));
