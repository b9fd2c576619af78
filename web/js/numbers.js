// The number rule of the simulator's boxes, the same as the desktop window's: a decimal point
// or a decimal comma, an optional sign and exponent; and numbers shown in plain decimal with at
// most 15 significant digits.
(function (terval) {
    "use strict";

    // The length of the longest number at the start of s (a point as decimal separator):
    // optional sign, digits with at most one point, optional exponent; 0 when there is none.
    function numberLength(s) {
        let i = 0;
        const digits = () => {
            const start = i;
            while (i < s.length && s[i] >= "0" && s[i] <= "9") i++;
            return i - start;
        };
        if (i < s.length && (s[i] === "+" || s[i] === "-")) i++;
        let mantissa = digits();
        if (i < s.length && s[i] === ".") {
            i++;
            mantissa += digits();
        }
        if (mantissa === 0) return 0;
        const end = i;
        if (i < s.length && (s[i] === "e" || s[i] === "E")) {
            i++;
            if (i < s.length && (s[i] === "+" || s[i] === "-")) i++;
            if (digits() > 0) return i;
        }
        return end;
    }

    // The text with a point for a decimal comma; a character outside ASCII ends a number.
    function asciiWithPoint(text, dropBlanks) {
        let s = "";
        for (const c of text) {
            if (dropBlanks && (c === " " || c === "\t" || c === "\n" || c === "\r")) continue;
            if (c === ",") s += ".";
            else s += c.charCodeAt(0) < 128 && c.length === 1 ? c : "\x01";
        }
        return s;
    }

    function finite(number) {
        const v = Number(number);
        return Number.isFinite(v) ? v : null;
    }

    // The number a box holds: its whole text, blanks around it removed, must be one number.
    // null when the text is empty or is not one number ("1.2.3", "25-", "7 8", "1e").
    function parseNumber(text) {
        const s = asciiWithPoint(text.trim(), false);
        if (s === "" || numberLength(s) !== s.length) return null;
        return finite(s);
    }

    // The number at the start of a text once blanks, tabs and line feeds are removed; 0 when
    // the text does not start with a number.
    function leadingNumber(text) {
        const s = asciiWithPoint(text, true);
        const n = numberLength(s);
        if (n === 0) return 0;
        const v = finite(s.slice(0, n));
        return v === null ? 0 : v;
    }

    // A number as the window shows it: ordinary decimal notation, at most 15 significant
    // digits, no trailing zeros; `point` is the decimal separator (a point by default).
    function shownNumber(value, point = ".") {
        if (!Number.isFinite(value)) return "";
        if (value === 0) return "0";
        const digits = Math.abs(value).toExponential(14);
        const e = digits.indexOf("e");
        let mantissa = digits.slice(0, e).replace(".", "");
        const exponent = parseInt(digits.slice(e + 1), 10);
        mantissa = mantissa.replace(/0+$/, "") || "0";
        let intPart, fracPart;
        if (exponent >= 0) {
            const n = exponent + 1;
            if (mantissa.length <= n) {
                intPart = mantissa + "0".repeat(n - mantissa.length);
                fracPart = "";
            } else {
                intPart = mantissa.slice(0, n);
                fracPart = mantissa.slice(n);
            }
        } else {
            intPart = "0";
            fracPart = "0".repeat(-exponent - 1) + mantissa;
        }
        return (value < 0 ? "-" : "") + intPart + (fracPart ? point + fracPart : "");
    }

    // A number read from a file as a message quotes it: as shownNumber writes it, but with an
    // exponent ("-1e308", "2.5e-9") from 1e15 up and below 1e-6 in size, so that no number
    // fills a line.
    function quotedNumber(value) {
        if (!Number.isFinite(value) || value === 0) return shownNumber(value);
        const digits = Math.abs(value).toExponential(14);
        const e = digits.indexOf("e");
        const exponent = parseInt(digits.slice(e + 1), 10);
        if (exponent >= -6 && exponent < 15) return shownNumber(value);
        const mantissa = digits.slice(0, e).replace(/0+$/, "").replace(/\.$/, "");
        return (value < 0 ? "-" : "") + mantissa + "e" + exponent;
    }

    // A result as the window shows it: fixed to the decimals resultados.txt gives it (2 for a
    // temperature, 7 for a flow), whatever unit it is shown in; `point` the decimal separator.
    function shownResult(value, decimals, point = ".") {
        if (!Number.isFinite(value)) return "";
        return value.toFixed(decimals).replace(".", point);
    }

    // What a number in a window, a table or a file stands for, and so the decimals it is shown
    // with, trailing zeros kept: a result with the decimals resultados.txt writes it with (2 for
    // a temperature, in whatever unit; 7 for a mass flow), the cooling-water flow a rotameter
    // reading stands for (1 in L/min, 3 in kg/s), and a deviation as the session rounds it (2
    // in K, 1 in %). The one rule of the windows and of every export, the desktop's too.
    const shownDecimals = {
        temperature: 2, massFlow: 7, flowLitres: 1, flowKilograms: 3,
        temperatureDeviation: 2, flowDeviation: 1,
    };

    // A quantity by that rule: rounded to its decimals (halves away from zero), in ordinary
    // decimal notation with `point` as decimal separator; "" when not finite.
    function shownQuantity(value, quantity, point = ".") {
        if (!Number.isFinite(value)) return "";
        const decimals = shownDecimals[quantity];
        const scale = Number("1e" + decimals);
        const rounded = (Math.sign(value) * Math.round(Math.abs(value) * scale)) / scale;
        // (A rounded -0 is written without its sign.)
        return rounded.toFixed(decimals).replace(".", point);
    }

    terval.numbers = { parseNumber, leadingNumber, shownNumber, quotedNumber, shownResult,
                       shownDecimals, shownQuantity };
})(globalThis.terval || (globalThis.terval = {}));
