// The barometer correction: the reading corrected for the ambient temperature and for the
// laboratory's latitude (10ºN), with the tables temperatura.txt and latitud.txt, as the desktop
// window does it.
(function (terval) {
    "use strict";

    const kMinTemperature = 20, kMaxTemperature = 34;
    const kMinPressure = 680, kMaxPressure = 740;
    // The latitude correction at a reading of exactly 740 mmHg.
    const kLatitudeAt740 = 1.87;


    // The numbers of a table file, separated by commas, blanks or line breaks.
    function numbersOf(name, text, count) {
        const fields = text.split(/[,\s]+/).filter((f) => f !== "");
        const values = fields.map(Number);
        if (values.some((v) => !Number.isFinite(v)) || fields.length !== count)
            throw new Error("La tabla de corrección " + name + " no tiene la forma esperada.");
        return values;
    }

    // Both tables, indexed from 1 as their files lay them out: T[r][c] (16 × 5), L[r][c] (2 × 4).
    function loadTables(temperatureText, latitudeText) {
        const t = numbersOf("temperatura.txt", temperatureText, 16 * 5);
        const l = numbersOf("latitud.txt", latitudeText, 2 * 4);
        const T = [], L = [];
        for (let r = 1; r <= 16; r++) {
            T[r] = [];
            for (let c = 1; c <= 5; c++) T[r][c] = t[(r - 1) * 5 + (c - 1)];
        }
        for (let r = 1; r <= 2; r++) {
            L[r] = [];
            for (let c = 1; c <= 4; c++) L[r][c] = l[(r - 1) * 4 + (c - 1)];
        }
        return { T, L };
    }

    // The corrected reading, mmHg, to a hundredth; null when tamb or pamb lies outside
    // 20..34 ºC or 680..740 mmHg.
    function correctedPressure(tables, tamb, pamb) {
        const { T, L } = tables;
        if (!(tamb >= kMinTemperature && tamb <= kMaxTemperature)) return null;
        if (!(pamb >= kMinPressure && pamb <= kMaxPressure)) return null;

        // Temperature bracket: the first row whose temperature is not below tamb.
        let j = 2;
        while (j < 16 && T[j][1] < tamb) j++;
        const w = j === 2 ? 0.0 : (tamb - T[j][1]) / (T[j - 1][1] - T[j][1]);
        const atTemperature = (c) => (j === 2 ? T[j][c] : T[j][c] + w * (T[j - 1][c] - T[j][c]));

        // To a hundredth of a mmHg, the digits the reading supports: the value the page shows
        // is the value PASS.txt receives (rounded half away from zero, as C's round()).
        const shown = (corrected) => Math.sign(corrected) * Math.round(Math.abs(corrected) * 100) / 100;
        if (pamb === kMaxPressure) return shown(pamb - kLatitudeAt740 - atTemperature(5));

        // Pressure bracket: the first reading, from column 2 on, that is not below pamb.
        let k = 2;
        while (k < 5 && T[1][k] < pamb) k++;
        let v = atTemperature(k);
        if (k > 2)
            v += ((pamb - T[1][k]) / (T[1][k - 1] - T[1][k])) *
                 (atTemperature(k - 1) - atTemperature(k));

        let m = 1;
        while (m < 4 && L[1][m] < pamb) m++;
        let lat = L[2][m];
        if (m > 1) lat += ((pamb - L[1][m]) / (L[1][m - 1] - L[1][m])) * (L[2][m - 1] - L[2][m]);
        return shown(pamb - lat - v);
    }

    // Why correctedPressure() refuses the ambient values, naming each one out of its table and
    // the table's range (numbers with the decimal separator `point`); "" when it does not.
    function correctionProblem(tamb, pamb, point = ".") {
        const shown = (v) => terval.core.shownNumber(v, point);
        const out = [];
        if (!(tamb >= kMinTemperature && tamb <= kMaxTemperature))
            out.push("la temperatura ambiente (" + shown(tamb) + " ºC) está fuera de su tabla, " +
                     "que va de 20 a 34 ºC");
        if (!(pamb >= kMinPressure && pamb <= kMaxPressure))
            out.push("la presión ambiente (" + shown(pamb) + " mmHg) está fuera de su tabla, " +
                     "que va de 680 a 740 mmHg");
        return out.length ? "No se puede corregir la presión del barómetro: " + out.join(", y ") + "."
                          : "";
    }

    terval.barometer = { loadTables, correctedPressure, correctionProblem };
})(globalThis.terval || (globalThis.terval = {}));
