// The page's plots: drawn on screen by uPlot (zoom by dragging across, a double click shows all
// again), and written as SVG or PNG from the same description by the page's own drawing, so
// that a saved figure has its titles, units and legend whatever the screen shows.
//
// A plot: { title, xTitle, yTitle, y2Title (optional), xRange (optional [low, high]),
//   yRange, y2Range (optional, the same for the value axes), xWhole (x ticks on whole numbers),
//   series: [{ name, points: [[x, y], ...] (y null: a gap), axis: 1 or 2, color, dash,
//              line (default true), marker (default true), spanGaps }] }
(function (terval) {
    "use strict";
    const { shownNumber } = terval.core;

    // Colours of the series, one per output, as on the desktop's plots.
    const colors = [
        "#1f77b4",
        "#d62728",
        "#2ca02c",
        "#9467bd",
        "#ff7f0e",
        "#17becf",
        "#8c564b",
        "#e377c2",
    ];

    // ---- On screen ----------------------------------------------------------------------

    // uPlot wants the series on one shared list of x values: their union, in order.
    function aligned(chart) {
        const xs = Array.from(new Set(chart.series.flatMap((s) => s.points.map((p) => p[0]))))
            .filter(Number.isFinite)
            .sort((a, b) => a - b);
        const index = new Map(xs.map((x, i) => [x, i]));
        const data = [xs];
        for (const s of chart.series) {
            // An x value of another series is no gap of this one (undefined: uPlot joins across
            // it); a null of its own is.
            const ys = new Array(xs.length).fill(undefined);
            for (const [x, y] of s.points) if (index.has(x)) ys[index.get(x)] = y;
            data.push(ys);
        }
        return data;
    }

    function uplotOptions(chart, width, height) {
        const hasY2 = chart.series.some((s) => s.axis === 2);
        const tick = (u, values) => values.map((v) => shownNumber(Number(v.toPrecision(12))));
        const axes = [
            {
                label: chart.xTitle,
                values: tick,
                incrs: chart.xWhole ? [1, 2, 5, 10, 20, 50, 100, 200, 500] : undefined,
            },
            { label: chart.yTitle, scale: "y", values: tick, size: 72 },
        ];
        if (hasY2)
            axes.push({
                label: chart.y2Title,
                scale: "y2",
                side: 1,
                values: tick,
                size: 72,
                grid: { show: false },
            });
        const series = [{ label: chart.xTitle }].concat(
            chart.series.map((s) => ({
                label: s.name,
                stroke: s.color,
                width: 1.5,
                dash: s.dash ? [6, 4] : undefined,
                scale: s.axis === 2 ? "y2" : "y",
                spanGaps: !!s.spanGaps,
                points: { show: s.marker !== false, size: 6, fill: s.color },
                paths: s.line === false ? () => null : undefined,
            }))
        );
        // A fixed range holds until the user zooms; a double click brings it back.
        const fixed = (r) => (u, lo, hi) => (u.status === 0 || u.zoomed !== true ? r : [lo, hi]);
        const scales = { x: { time: false } };
        if (chart.xRange) scales.x.range = fixed(chart.xRange);
        if (chart.yRange) scales.y = { range: fixed(chart.yRange) };
        if (chart.y2Range) scales.y2 = { range: fixed(chart.y2Range) };
        const hooks = {
            setSelect: [
                (u) => {
                    u.zoomed = u.select.width > 0;
                },
            ],
        };
        return {
            width,
            height,
            series,
            axes,
            scales,
            hooks,
            cursor: { drag: { x: true, y: false } },
            legend: { show: true, live: false },
        };
    }

    // Draws the plot into `container` (replacing what it held); returns the uPlot object, or
    // null when the library is missing.
    function draw(container, chart, height) {
        if (container.uplot) container.uplot.destroy();
        container.uplot = null;
        container.textContent = "";
        container.chart = chart;
        if (typeof uPlot === "undefined") return null;
        const width = Math.max(320, container.clientWidth || 640);
        const u = new uPlot(uplotOptions(chart, width, height || 340), aligned(chart), container);
        // A double click shows the whole plot again: the fixed ranges hold once more.
        u.root.addEventListener(
            "dblclick",
            () => {
                u.zoomed = false;
            },
            true
        );
        container.uplot = u;
        return u;
    }

    // ---- As a file ----------------------------------------------------------------------

    function escape(text) {
        return String(text)
            .replace(/&/g, "&amp;")
            .replace(/</g, "&lt;")
            .replace(/>/g, "&gt;")
            .replace(/"/g, "&quot;");
    }

    // A round step that cuts [low, high] into about `count` parts: 1, 2 or 5 times a power of
    // ten.
    function ticks(low, high, count, whole) {
        const raw = Math.max((high - low) / count, whole ? 1 : 0);
        const power = Math.pow(10, Math.floor(Math.log10(raw)));
        const step = [1, 2, 5, 10].map((f) => f * power).find((s) => s >= raw) || 10 * power;
        const out = [];
        for (let t = Math.ceil(low / step) * step; t <= high + step * 1e-9; t += step)
            out.push(Number(t.toPrecision(12)));
        return out;
    }

    function range(values, pad) {
        const low = Math.min(...values),
            high = Math.max(...values);
        if (!Number.isFinite(low)) return [0, 1];
        if (low === high) {
            const d = Math.abs(low) * 0.05 || 1;
            return [low - d, high + d];
        }
        const d = (high - low) * pad;
        return [low - d, high + d];
    }

    // The plot as an SVG document of `width` × `height` pixels.
    function svg(chart, width, height) {
        width = width || 900;
        height = height || 560;
        const hasY2 = chart.series.some((s) => s.axis === 2);
        const legendRows = Math.ceil(chart.series.length / 4);
        const titleLines = chart.title ? chart.title.split("\n") : [];
        const m = {
            left: 78,
            right: hasY2 ? 78 : 24,
            top: 24 + 20 * titleLines.length,
            bottom: 62 + 20 * legendRows,
        };
        const pw = width - m.left - m.right,
            ph = height - m.top - m.bottom;
        const finite = (axis, k) =>
            chart.series
                .filter((s) => (s.axis || 1) === axis || k === 0)
                .flatMap((s) => s.points.map((p) => p[k]))
                .filter((v) => v !== null && Number.isFinite(v));
        const xr = chart.xRange || range(finite(0, 0), 0.04);
        const yr = [
            chart.yRange || range(finite(1, 1), 0.06),
            chart.y2Range || range(finite(2, 1), 0.06),
        ];
        const X = (x) => m.left + ((x - xr[0]) / (xr[1] - xr[0])) * pw;
        const Y = (y, axis) => {
            const r = yr[axis - 1];
            return m.top + ph - ((y - r[0]) / (r[1] - r[0])) * ph;
        };
        const out = [];
        out.push(
            '<svg xmlns="http://www.w3.org/2000/svg" width="' +
                width +
                '" height="' +
                height +
                '" viewBox="0 0 ' +
                width +
                " " +
                height +
                '" font-family="Arial, Helvetica, sans-serif" font-size="13">'
        );
        out.push('<rect width="100%" height="100%" fill="#ffffff"/>');
        // The title: its first line in bold, the conditions below it smaller.
        titleLines.forEach((line, i) => {
            out.push(
                '<text x="' +
                    width / 2 +
                    '" y="' +
                    (24 + 20 * i) +
                    '" text-anchor="middle" ' +
                    (i === 0 ? 'font-size="15" font-weight="bold"' : 'font-size="12"') +
                    ">" +
                    escape(line) +
                    "</text>"
            );
        });
        // Grid, ticks and their numbers.
        for (const t of ticks(xr[0], xr[1], 8, chart.xWhole)) {
            const x = X(t).toFixed(1);
            out.push(
                '<line x1="' +
                    x +
                    '" y1="' +
                    m.top +
                    '" x2="' +
                    x +
                    '" y2="' +
                    (m.top + ph) +
                    '" stroke="#e4e4e4"/>'
            );
            out.push(
                '<text x="' +
                    x +
                    '" y="' +
                    (m.top + ph + 18) +
                    '" text-anchor="middle">' +
                    escape(shownNumber(t)) +
                    "</text>"
            );
        }
        const axes = hasY2 ? [1, 2] : [1];
        for (const axis of axes) {
            for (const t of ticks(yr[axis - 1][0], yr[axis - 1][1], 6)) {
                const y = Y(t, axis).toFixed(1);
                if (axis === 1)
                    out.push(
                        '<line x1="' +
                            m.left +
                            '" y1="' +
                            y +
                            '" x2="' +
                            (m.left + pw) +
                            '" y2="' +
                            y +
                            '" stroke="#e4e4e4"/>'
                    );
                const x = axis === 1 ? m.left - 6 : m.left + pw + 6;
                out.push(
                    '<text x="' +
                        x +
                        '" y="' +
                        (Number(y) + 4) +
                        '" text-anchor="' +
                        (axis === 1 ? "end" : "start") +
                        '">' +
                        escape(shownNumber(t)) +
                        "</text>"
                );
            }
        }
        out.push(
            '<rect x="' +
                m.left +
                '" y="' +
                m.top +
                '" width="' +
                pw +
                '" height="' +
                ph +
                '" fill="none" stroke="#333333"/>'
        );
        // Axis titles.
        out.push(
            '<text x="' +
                (m.left + pw / 2) +
                '" y="' +
                (m.top + ph + 40) +
                '" text-anchor="middle">' +
                escape(chart.xTitle) +
                "</text>"
        );
        const cy = m.top + ph / 2;
        out.push(
            '<text transform="translate(20 ' +
                cy +
                ') rotate(-90)" text-anchor="middle">' +
                escape(chart.yTitle) +
                "</text>"
        );
        if (hasY2)
            out.push(
                '<text transform="translate(' +
                    (width - 14) +
                    " " +
                    cy +
                    ') rotate(-90)" text-anchor="middle">' +
                    escape(chart.y2Title) +
                    "</text>"
            );
        // The series, clipped to the plot; a point without a value breaks its line.
        out.push(
            '<clipPath id="marco"><rect x="' +
                m.left +
                '" y="' +
                m.top +
                '" width="' +
                pw +
                '" height="' +
                ph +
                '"/></clipPath><g clip-path="url(#marco)">'
        );
        for (const s of chart.series) {
            const axis = s.axis || 1;
            const pts = s.points.filter((p) => Number.isFinite(p[0]));
            if (s.line !== false) {
                let d = "",
                    pen = "M";
                for (const [x, y] of pts) {
                    if (y === null || !Number.isFinite(y)) {
                        if (!s.spanGaps) pen = "M";
                        continue;
                    }
                    d += pen + X(x).toFixed(1) + " " + Y(y, axis).toFixed(1) + " ";
                    pen = "L";
                }
                if (d)
                    out.push(
                        '<path d="' +
                            d.trim() +
                            '" fill="none" stroke="' +
                            s.color +
                            '" stroke-width="1.8"' +
                            (s.dash ? ' stroke-dasharray="6 4"' : "") +
                            "/>"
                    );
            }
            if (s.marker !== false)
                for (const [x, y] of pts)
                    if (y !== null && Number.isFinite(y))
                        out.push(
                            '<circle cx="' +
                                X(x).toFixed(1) +
                                '" cy="' +
                                Y(y, axis).toFixed(1) +
                                '" r="3.2" fill="' +
                                s.color +
                                '"/>'
                        );
        }
        out.push("</g>");
        // The legend, four to a row, under the axis title.
        chart.series.forEach((s, i) => {
            const x = m.left + (i % 4) * (pw / 4),
                y = m.top + ph + 62 + 20 * Math.floor(i / 4);
            out.push(
                '<line x1="' +
                    x +
                    '" y1="' +
                    (y - 4) +
                    '" x2="' +
                    (x + 24) +
                    '" y2="' +
                    (y - 4) +
                    '" stroke="' +
                    s.color +
                    '" stroke-width="2"' +
                    (s.dash ? ' stroke-dasharray="6 4"' : "") +
                    (s.line === false ? ' stroke-opacity="0"' : "") +
                    "/>"
            );
            if (s.marker !== false)
                out.push(
                    '<circle cx="' +
                        (x + 12) +
                        '" cy="' +
                        (y - 4) +
                        '" r="3.2" fill="' +
                        s.color +
                        '"/>'
                );
            out.push('<text x="' + (x + 30) + '" y="' + y + '">' + escape(s.name) + "</text>");
        });
        out.push("</svg>");
        return out.join("\n");
    }

    // The same drawing as a PNG image (a Blob), at twice the size for print.
    function png(chart, width, height) {
        width = width || 900;
        height = height || 560;
        const text = svg(chart, width, height);
        return new Promise((resolve, reject) => {
            const image = new Image();
            image.onload = () => {
                const canvas = document.createElement("canvas");
                canvas.width = width * 2;
                canvas.height = height * 2;
                const g = canvas.getContext("2d");
                g.scale(2, 2);
                g.drawImage(image, 0, 0, width, height);
                canvas.toBlob(
                    (blob) => (blob ? resolve(blob) : reject(new Error("PNG"))),
                    "image/png"
                );
            };
            image.onerror = () => reject(new Error("No se pudo dibujar la figura."));
            image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(text);
        });
    }

    // Hands a file to the browser as a download named `name`.
    function download(data, name, type) {
        const blob = data instanceof Blob ? data : new Blob([data], { type });
        const url = URL.createObjectURL(blob);
        const link = document.createElement("a");
        link.href = url;
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 1000);
    }

    terval.plot = { colors, draw, svg, png, download, ticks, aligned };
})(globalThis.terval || (globalThis.terval = {}));
