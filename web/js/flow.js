// The cooling-water flow a rotameter reading stands for, as the desktop shows it beside the
// reading and in the study: the engine's calibration in litres per minute, and the mass flow
// with the water density of the property tables at T1, interpolated as the engine does it.
(function (terval) {
    "use strict";

    // The calibration: true gallons per minute = reading × 1.171 − 0.2806; 0.00379 m³ a gallon.
    const slope = 1.171, offset = 0.2806, cubicMetresPerGallon = 0.00379;
    // bd.txt: rows of 6 numbers, the temperature (ºC) in column 1, the density (kg/m³) in 2.
    const tableWidth = 6, densityColumn = 2;

    // m³/s, in single precision as the engine holds it.
    function rotameterFlow(reading) {
        return Math.fround(((reading * slope - offset) * cubicMetresPerGallon) / 60);
    }

    function litresPerMinute(reading) {
        return rotameterFlow(reading) * 60000.0;
    }

    let rows = []; // [temperature, density] as floats

    // Reads the density column of bd.txt (its text); "" on success, else why not.
    function loadDensity(text) {
        rows = [];
        const fields = text.split(/\s+/).filter((f) => f !== "");
        const read = [];
        let ok = fields.length % tableWidth === 0 && fields.length >= 2 * tableWidth;
        for (let i = 0; ok && i < fields.length; i += tableWidth) {
            const key = Math.fround(Number(fields[i]));
            const value = Math.fround(Number(fields[i + densityColumn - 1]));
            ok = Number.isFinite(key) && Number.isFinite(value) &&
                 (read.length === 0 || key > read[read.length - 1][0]);
            read.push([key, value]);
        }
        if (!ok) return "La tabla de propiedades del agua bd.txt no es válida.";
        rows = read;
        return "";
    }

    // kg/m³ at `celsius`, in single precision; null before a table was loaded. Between the row
    // at or after the temperature and the one before it; the first two or the last two rows
    // outside the table.
    function densityAt(celsius) {
        if (rows.length < 2) return null;
        const t = Math.fround(celsius);
        let next = 1;
        while (next < rows.length - 1 && rows[next - 1][0] < t && rows[next][0] < t) ++next;
        const [x1, y1] = rows[next - 1], [x0, y0] = rows[next];
        return Math.fround(y1 - ((x1 - t) / (x1 - x0)) * (y1 - y0));
    }

    // T1 in ºC as the engine converts it: the value read as a float, then converted.
    function engineInlet(input) {
        const read = Math.fround(input.t1);
        if (input.unit === 1) return Math.fround(read - 273.15);
        if (input.unit === 3) return Math.fround(((read - 32) * 5) / 9);
        return read;
    }

    // The flow of an input: { litresPerMinute, kgPerSecond } (kgPerSecond null when no density
    // table is loaded or T1 lies outside what the checks accept).
    function coolingFlow(input) {
        const flow = { litresPerMinute: litresPerMinute(input.rotameter), kgPerSecond: null };
        const { inletProblem, inletCelsius } = terval.checks;
        if (inletProblem(inletCelsius(input.t1, input.unit))) return flow;
        const rho = densityAt(engineInlet(input));
        if (rho !== null) flow.kgPerSecond = rotameterFlow(input.rotameter) * rho;
        return flow;
    }

    // A value rounded to four significant digits: 52.19.
    function flowShown(value) {
        if (!(value !== 0) || !Number.isFinite(value)) return value;
        const scale = Number("1e" + (3 - Math.floor(Math.log10(Math.abs(value)))));
        return (Math.sign(value) * Math.round(Math.abs(value) * scale)) / scale;
    }

    // The flow as one line, with the decimals of shownQuantity: "52.2 L/min, 0.867 kg/s" (the
    // mass flow left out when unknown); `separator` goes between the two.
    function flowLine(flow, point, separator = ", ") {
        const { shownQuantity } = terval.core;
        let line = shownQuantity(flow.litresPerMinute, "flowLitres", point) + " L/min";
        if (flow.kgPerSecond !== null)
            line += separator + shownQuantity(flow.kgPerSecond, "flowKilograms", point) + " kg/s";
        return line;
    }

    terval.flow = { rotameterFlow, litresPerMinute, loadDensity, densityAt, coolingFlow,
                    flowShown, flowLine };
})(globalThis.terval || (globalThis.terval = {}));
