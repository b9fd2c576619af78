// The window's messages: every warning in the modal dialog "AVISO", one OK button, after which
// the action that raised it has ended. Also the system beep of a refused keystroke.
(function (terval) {
    "use strict";
    let queue = Promise.resolve();

    // Shows text (lines split by "\n") and resolves when "Aceptar" closes it; messages raised
    // while one is open wait their turn. `later`, when given, is a promise of the whole text
    // that takes the place of `text` once it comes, if the AVISO is still open.
    function warn(text, later) {
        const shown = queue.then(
            () =>
                new Promise((resolve) => {
                    const dialog = document.getElementById("AVISO");
                    const box = document.getElementById("AvisoTexto");
                    const previous = document.activeElement;
                    let open = true;
                    box.textContent = text;
                    dialog.addEventListener(
                        "close",
                        () => {
                            open = false;
                            if (previous && previous.focus) previous.focus();
                            resolve();
                        },
                        { once: true }
                    );
                    dialog.showModal();
                    document.getElementById("AvisoAceptar").focus();
                    if (later)
                        later.then((whole) => {
                            if (open) box.textContent = whole;
                        });
                })
        );
        queue = shown;
        return shown;
    }

    let audio = null;
    function beep() {
        try {
            audio = audio || new AudioContext();
            const tone = audio.createOscillator(),
                gain = audio.createGain();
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
