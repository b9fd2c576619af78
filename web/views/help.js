// The manual: the desktop's Spanish help pages, carried inside the page, with their index; a
// link between pages opens the other page in the same dialog.
(function (terval) {
    "use strict";
    let pages = {};

    function body(html) {
        const doc = new DOMParser().parseFromString(html, "text/html");
        for (const el of doc.querySelectorAll("link, script, style")) el.remove();
        return doc;
    }

    function show(name) {
        const page = document.getElementById("ManualPagina");
        const doc = body(pages[name] || pages["index.html"]);
        page.replaceChildren(
            ...Array.from(doc.body.childNodes).map((n) => document.importNode(n, true))
        );
        for (const a of page.querySelectorAll("a[href]")) {
            const target = a.getAttribute("href");
            if (pages[target.split("#")[0]]) {
                a.addEventListener("click", (event) => {
                    event.preventDefault();
                    show(target.split("#")[0]);
                });
            } else if (!target.startsWith("#")) {
                // Nothing outside the manual is reachable from the page.
                a.removeAttribute("href");
            }
        }
        for (const a of document.querySelectorAll("#ManualIndice a"))
            a.toggleAttribute("aria-current", a.dataset.pagina === name);
        for (const a of document.querySelectorAll("#ManualIndice a[aria-current]"))
            a.setAttribute("aria-current", "page");
        page.scrollTop = 0;
        page.focus();
    }

    function open(name) {
        const dialog = document.getElementById("Manual");
        if (!dialog.open) dialog.showModal();
        show(name || "index.html");
    }

    function wire(helpPages) {
        pages = helpPages;
        const index = document.getElementById("ManualIndice");
        const entries = [["index.html", "Inicio"]];
        const doc = body(pages["index.html"] || "");
        for (const a of doc.querySelectorAll("li > a[href]"))
            entries.push([a.getAttribute("href"), a.textContent]);
        for (const [name, title] of entries) {
            const a = document.createElement("a");
            a.href = "#";
            a.dataset.pagina = name;
            a.textContent = title;
            a.addEventListener("click", (event) => {
                event.preventDefault();
                show(name);
            });
            index.appendChild(a);
        }
        document.getElementById("mnuManual").addEventListener("click", () => open());
        document
            .getElementById("ManualCerrar")
            .addEventListener("click", () => document.getElementById("Manual").close());
        document.addEventListener("keydown", (event) => {
            if (event.key === "F1") {
                event.preventDefault();
                open();
            }
        });
    }

    terval.help = { wire, open, show };
})(globalThis.terval || (globalThis.terval = {}));
