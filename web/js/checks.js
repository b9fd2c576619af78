// The checks of a run, in the desktop window's order and with its messages: the boxes' texts
// in, either the eight values for PASS.txt or the "AVISO" that ends the run.
(function (terval) {
    "use strict";
    const { parseNumber, leadingNumber, shownNumber } = terval.core;
    const { correctedPressure, correctionProblem } = terval.barometer;

    // The ranges of the operating conditions (the engine's own), and of the ambient values the
    // engine accepts.
    const ranges = { t1Min: 20.0, t1Max: 97.84, pressureMax: 211.0, levelMax: 147.0,
                     rotameterMin: 3.0, rotameterMax: 30.0, tambMin: 0.0, tambMax: 50.0,
                     pambMin: 400.0, pambMax: 800.0 };

    // The captions of the numeric boxes, as their messages name them.
    const captions = {
        TextT1: "Temp. de entrada de lintara",
        TextPress: "Presión de entrada",
        TextNivel: "Nivel de los Tubos",
        TextTamb: "Temperatura ambiente (ºC)",
        TextPamb: "Presión ambiente (mmHg)",
    };

    // The inlet temperature in ºC of a value in the unit of a unit code (1 K, 2 ºC, 3 ºF).
    function inletCelsius(t1, unit) {
        if (unit === 1) return t1 - 273.15;
        if (unit === 3) return (t1 - 32) * (5.0 / 9.0);
        return t1;
    }

    // A temperature in ºC shown in the unit of a unit code.
    function shownTemperature(celsius, unit) {
        if (unit === 1) return celsius + 273.15;
        if (unit === 3) return celsius * (9.0 / 5.0) + 32;
        return celsius;
    }

    const unitNames = { 1: "K", 2: "ºC", 3: "ºF" };

    // The range in the unit of the box (unit code), its numbers with the decimal separator
    // `point`: "20ºC", "68ºF", but "293.15 K".
    function inletProblem(celsius, unit = 2, point = ".") {
        if (celsius >= ranges.t1Min && celsius <= ranges.t1Max) return "";
        const name = unitNames[unit] || "ºC";
        const suffix = name.startsWith("º") ? name : " " + name;
        const end = (c) => shownNumber(shownTemperature(c, unit), point) + suffix;
        return "La temperatura de entrada de lintara\n debe estar entre " + end(ranges.t1Min) +
               " y " + end(ranges.t1Max);
    }
    function pressureProblem(psig) {
        if (psig > 0 && psig <= ranges.pressureMax) return "";
        return "La presión de entrada debe ser mayor que 0 psig y no pasar de " +
               shownNumber(ranges.pressureMax) + " psig.";
    }
    function levelProblem(cm) {
        if (cm > 0 && cm <= ranges.levelMax) return "";
        return "El nivel de los tubos debe ser mayor que 0 cm y no pasar de " +
               shownNumber(ranges.levelMax) + " cm (la longitud de los tubos).";
    }
    function rotameterProblem(reading) {
        if (reading >= ranges.rotameterMin && reading <= ranges.rotameterMax) return "";
        return "La lectura del rotámetro debe estar entre " + shownNumber(ranges.rotameterMin) +
               " y " + shownNumber(ranges.rotameterMax) + " GPM.";
    }
    // The "AVISO" for missing data, naming what is missing, as the desktop says it.
    function missingDataProblem(pressure, level, rotameter) {
        const missing = [];
        if (pressure) missing.push("«Presión de entrada»");
        if (level) missing.push("«Nivel de los Tubos»");
        if (rotameter) missing.push("la lectura del rotámetro");
        const list = missing.length > 1
            ? missing.slice(0, -1).join(", ") + " y " + missing[missing.length - 1] : missing[0];
        return "Faltan datos para la simulación: " + list + ".";
    }

    function numberProblem(box, text) {
        if (text.trim() === "") return "La casilla «" + box + "» está vacía.\nEscriba un número.";
        return "La casilla «" + box + "» no tiene un número: \"" + text.trim() + "\".\n" +
               "Escriba un solo número, con punto o coma decimal.";
    }

    // The "Corregir!!!" button: { value } the corrected reading (mmHg), or { message } (a
    // refused correction leaves the corrected box empty).
    function correction(boxes, tables, point = ".") {
        const tamb = parseNumber(boxes.TextTamb);
        if (tamb === null) return { message: numberProblem(captions.TextTamb, boxes.TextTamb) };
        const pamb = parseNumber(boxes.TextPamb);
        if (pamb === null) return { message: numberProblem(captions.TextPamb, boxes.TextPamb) };
        const corrected = correctedPressure(tables, tamb, pamb);
        if (corrected === null) return { message: correctionProblem(tamb, pamb, point) };
        return { value: corrected, tamb };
    }

    // The whole check of "CALCULAR!!!!". boxes: the texts of TextPress, TextNivel, TextT1,
    // TextTamb, TextPamb; unit, the entry of ListT1 (0 K, 1 ºC, 2 ºF); rotameter, the reading
    // taken (null before one is taken); method, 1 the new
    // correlation, 0 the literature equations. Returns { message } for the first problem, or
    // { input } with the eight values of PASS.txt and { corrected } for the barometer box.
    // point: the decimal separator of the numbers in messages.
    function checkRun(boxes, tables, point = ".") {
        if (!(boxes.unit >= 0 && boxes.unit <= 2))
            return { message: "Indique la unidad de la temperatura\nde entrada de lintara" };
        const unit = boxes.unit + 1;
        const noPressure = leadingNumber(boxes.TextPress) === 0;
        const noLevel = leadingNumber(boxes.TextNivel) === 0;
        const noReading = boxes.rotameter === null || boxes.rotameter === undefined;
        if (noPressure || noLevel || noReading)
            return { message: missingDataProblem(noPressure, noLevel, noReading) };
        // The inlet range is checked on the number the text starts with, as it always was;
        // then every box must hold one number, and only then do the ranges apply.
        let problem = inletProblem(inletCelsius(leadingNumber(boxes.TextT1), unit), unit, point);
        if (problem) return { message: problem };
        const values = {};
        for (const box of ["TextT1", "TextPress", "TextNivel"]) {
            values[box] = parseNumber(boxes[box]);
            if (values[box] === null) return { message: numberProblem(captions[box], boxes[box]) };
        }
        const input = {
            t1: values.TextT1, tamb: 25, pamb: 0, pressure: values.TextPress,
            level: values.TextNivel, rotameter: boxes.rotameter,
            method: boxes.method === 1 ? 1 : 0, unit,
        };
        problem = inletProblem(inletCelsius(input.t1, unit), unit, point) ||
                  pressureProblem(input.pressure) ||
                  levelProblem(input.level) || rotameterProblem(input.rotameter);
        if (problem) return { message: problem };
        // Without a correction for these ambient values there is no ambient pressure to send.
        const corrected = correction(boxes, tables, point);
        if (corrected.message) return { message: corrected.message, correctionRefused: true };
        input.tamb = corrected.tamb;
        input.pamb = corrected.value;
        return { input, corrected: corrected.value };
    }

    // The first problem of a whole input (the eight PASS.txt values), in the order T1,
    // pressure, level, rotameter, as a study checks each of its points; "" when it can be sent
    // to the engine. The T1 range is given in the input's own unit.
    function inputProblem(input, point = ".") {
        return inletProblem(inletCelsius(input.t1, input.unit), input.unit, point) ||
               pressureProblem(input.pressure) || levelProblem(input.level) ||
               rotameterProblem(input.rotameter);
    }

    // The eight fields as PASS.txt receives them, and the whole file: one line, a blank before
    // every value that has no minus sign, ended by CR LF.
    function passFields(input) {
        return [shownNumber(input.t1), shownNumber(input.tamb), shownNumber(input.pamb),
                shownNumber(input.pressure), shownNumber(input.level),
                shownNumber(input.rotameter), String(input.method), String(input.unit)];
    }
    function passFileContents(input) {
        let line = "";
        for (const field of passFields(input)) {
            if (line !== "") line += " ";
            if (!field.startsWith("-")) line += " ";
            line += field;
        }
        return line + "\r\n";
    }

    terval.checks = { ranges, captions, unitNames, inletCelsius, shownTemperature, checkRun,
                      correction, inletProblem, inputProblem, passFields, passFileContents,
                      pressureProblem, levelProblem, rotameterProblem, numberProblem };
})(globalThis.terval || (globalThis.terval = {}));
