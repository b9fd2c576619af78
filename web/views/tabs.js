// The page's views as tabs: the simulator's window first; a view added with add() gets its tab.
// Arrow keys move between tabs, as in any tab list.
(function (terval) {
    "use strict";

    function select(tab) {
        for (const t of document.querySelectorAll("#pestanas [role=tab]")) {
            const on = t === tab;
            t.setAttribute("aria-selected", String(on));
            t.tabIndex = on ? 0 : -1;
            document.getElementById(t.getAttribute("aria-controls")).hidden = !on;
        }
        document.dispatchEvent(new CustomEvent("terval-vista", { detail: tab.id }));
    }

    // Adds a view: id names its panel, title its tab; returns the (empty) panel to fill.
    function add(id, title) {
        const panel = document.createElement("section");
        panel.id = "vista-" + id;
        panel.setAttribute("role", "tabpanel");
        panel.setAttribute("aria-labelledby", "pestana-" + id);
        panel.hidden = true;
        document.getElementById("vistas").appendChild(panel);
        const tab = document.createElement("button");
        tab.type = "button";
        tab.id = "pestana-" + id;
        tab.setAttribute("role", "tab");
        tab.setAttribute("aria-controls", panel.id);
        tab.setAttribute("aria-selected", "false");
        tab.tabIndex = -1;
        tab.textContent = title;
        tab.addEventListener("click", () => select(tab));
        document.getElementById("pestanas").appendChild(tab);
        return panel;
    }

    function wire() {
        const list = document.getElementById("pestanas");
        for (const t of list.querySelectorAll("[role=tab]"))
            t.addEventListener("click", () => select(t));
        list.addEventListener("keydown", (event) => {
            const tabs = Array.from(list.querySelectorAll("[role=tab]"));
            const i = tabs.indexOf(document.activeElement);
            if (i < 0 || (event.key !== "ArrowRight" && event.key !== "ArrowLeft")) return;
            const next =
                tabs[(i + (event.key === "ArrowRight" ? 1 : tabs.length - 1)) % tabs.length];
            next.focus();
            select(next);
        });
    }

    terval.tabs = { add, select, wire };
})(globalThis.terval || (globalThis.terval = {}));
