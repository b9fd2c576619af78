// The rotameter dialog "Lectura del rotámetro": the reading (3 to 30 GPM) is taken by dragging
// the float of the drawn rotameter, typed into TextRota (a decimal point or comma), or moved by
// the keys (arrows one unit, Page Up and Page Down two) or the mouse wheel (one unit a notch);
// "Aceptar" hands it to the main window. It does not block the main window.
(function (terval) {
    "use strict";
    const { parseNumber, shownNumber } = terval.core;
    let lowest = null,
        highest = null; // the rotameter's scale, from the rules at wire()
    let reading = null; // the reading shown, or null while the box holds no reading
    let onAccept = null;
    let wheelTurn = 0;

    // The float's top in the dialog's design is in twips, at 12.5 a pixel; the picture of the
    // rotameter starts at 15 twips.
    function floatTop(r) {
        return terval.core.rotameterFloatTop(r) / 12.5 - 1;
    }
    function readingAt(y) {
        return terval.core.rotameterReadingAt((y + 1) * 12.5);
    }

    function showFloat(r) {
        document.getElementById("indicador").style.top = floatTop(r) + "px";
        document.getElementById("Image1").setAttribute("aria-valuenow", String(r));
    }

    // Sets the reading, kept on the scale, and shows it in the box and on the rotameter.
    function setReading(r, point) {
        reading = Math.min(highest, Math.max(lowest, r));
        document.getElementById("TextRota").value = shownNumber(reading, point);
        showFloat(reading);
    }

    // Opens the dialog at the reading in force (3 before any), or brings it forward. accept
    // receives the reading taken; point is the decimal separator to show it with.
    let point = ".";
    function open(current, accept, separator) {
        const dialog = document.getElementById("Dialog");
        onAccept = accept;
        point = separator || ".";
        if (!dialog.open) {
            setReading(current === null ? lowest : current, point);
            dialog.show();
        }
        const box = document.getElementById("TextRota");
        box.focus();
        box.select();
    }

    function step(delta, rounded) {
        const from = reading === null ? lowest : reading;
        setReading((rounded ? Math.round(from) : from) + delta, point);
    }

    function accept() {
        const box = document.getElementById("TextRota");
        if (reading === null) {
            terval.aviso.warn(terval.core.rotameterTextProblem(box.value));
            box.focus();
            return;
        }
        document.getElementById("Dialog").close();
        if (onAccept) onAccept(reading);
    }

    function wire() {
        ({ rotameterMin: lowest, rotameterMax: highest } = terval.core.ranges());
        reading = lowest;
        const dialog = document.getElementById("Dialog");
        const tube = document.getElementById("Image1");
        const box = document.getElementById("TextRota");
        let dragging = false;
        const follow = (event) =>
            setReading(readingAt(event.clientY - tube.getBoundingClientRect().top), point);
        tube.addEventListener("pointerdown", (event) => {
            dragging = true;
            tube.setPointerCapture(event.pointerId);
            follow(event);
        });
        tube.addEventListener("pointermove", (event) => {
            if (dragging) follow(event);
        });
        tube.addEventListener("pointerup", () => {
            dragging = false;
        });
        const keys = (event) => {
            const steps = { ArrowUp: 1, ArrowDown: -1, PageUp: 2, PageDown: -2 };
            if (event.currentTarget === tube)
                Object.assign(steps, { ArrowRight: 1, ArrowLeft: -1 });
            if (!(event.key in steps)) return;
            event.preventDefault();
            step(steps[event.key], true);
            if (event.currentTarget === box) box.select();
        };
        tube.addEventListener("keydown", keys);
        box.addEventListener("keydown", keys);
        // One unit per notch of the wheel, up for a higher reading.
        dialog.addEventListener(
            "wheel",
            (event) => {
                event.preventDefault();
                wheelTurn -= event.deltaMode === 0 ? event.deltaY / 100 : event.deltaY / 3;
                const notches = Math.trunc(wheelTurn);
                wheelTurn -= notches;
                if (notches !== 0) step(notches, false);
            },
            { passive: false }
        );
        // The box holds what was typed; the float follows a reading of the scale.
        box.addEventListener("input", () => {
            reading =
                terval.core.rotameterTextProblem(box.value) === "" ? parseNumber(box.value) : null;
            if (reading !== null) showFloat(reading);
        });
        terval.form1.filterKeys(box);
        box.addEventListener("keydown", (event) => {
            if (event.key === "Enter") {
                event.preventDefault();
                accept();
            }
        });
        document.getElementById("OKButton").addEventListener("click", accept);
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
