// The window's messages: every warning in the modal dialog "AVISO", one OK button, after which
// the action that raised it has ended. Also the system beep of a refused keystroke.
(function (terval) {
    "use strict";
    let queue = Promise.resolve();

    // Shows text (lines split by "\n") and resolves when "Aceptar" closes it; messages raised
    // while one is open wait their turn.
    function warn(text) {
        const shown = queue.then(() => new Promise((resolve) => {
            const dialog = document.getElementById("AVISO");
            const previous = document.activeElement;
            document.getElementById("AvisoTexto").textContent = text;
            dialog.addEventListener("close", () => {
                if (previous && previous.focus) previous.focus();
                resolve();
            }, { once: true });
            dialog.showModal();
            document.getElementById("AvisoAceptar").focus();
        }));
        queue = shown;
        return shown;
    }

    let audio = null;
    function beep() {
        try {
            audio = audio || new AudioContext();
            const tone = audio.createOscillator(), gain = audio.createGain();
            tone.frequency.value = 880;
            gain.gain.value = 0.05;
            tone.connect(gain).connect(audio.destination);
            tone.start();
            tone.stop(audio.currentTime + 0.08);
        } catch (e) {
            // No sound on this browser: the refused character is simply not typed.
        }
    }

    function wire() {
        const dialog = document.getElementById("AVISO");
        document.getElementById("AvisoAceptar").addEventListener("click", () => dialog.close());
    }

    terval.aviso = { warn, beep, wire };
})(globalThis.terval || (globalThis.terval = {}));
