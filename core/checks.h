#pragma once

#include "barometer.h"
#include "runinput.h"

#include <optional>
#include <string>

// The checks of one run's inputs, the same for the window, the study, the command line and the
// page. Each returns an empty text when the value is valid, else the Spanish sentence of the
// "AVISO" (naming the quantity and its range). The ranges are those of rangos.h; `point` is the
// decimal separator of the numbers a sentence shows.
namespace core {

// The main window's own T1 message: the range in `unit`.
std::string inletProblem(double celsius, TemperatureUnit unit = TemperatureUnit::Celsius,
                         const std::string& point = ".");
std::string pressureProblem(double psig);
std::string levelProblem(double cm);
std::string rotameterProblem(double reading);

// The first problem of a whole input, in the order T1, pressure, level, rotameter; empty when
// the input can be sent to the engine. The T1 range is given in the input's own unit.
std::string inputProblem(const RunInput& input, const std::string& point = ".");

// The main window's "AVISO" for missing data, naming what is missing: the pressure and level
// boxes by their captions (empty, or without a number other than 0 to start with), and the
// rotameter reading not yet taken.
std::string missingDataProblem(bool pressure, bool level, bool rotameter);

// The "AVISO" for a box whose text is not one number (see parseNumber): names the box by its
// caption and quotes the text, or says that the box is empty.
std::string numberProblem(const std::string& box, const std::string& text);

// The captions of the main window's numeric boxes and of the rotameter dialog's, as their
// messages name them.
inline constexpr char kInletCaption[] = "Temp. de entrada de lintara";
inline constexpr char kPressureCaption[] = "Presión de entrada";
inline constexpr char kLevelCaption[] = "Nivel de los Tubos";
inline constexpr char kAmbientTemperatureCaption[] = "Temperatura ambiente (ºC)";
inline constexpr char kAmbientPressureCaption[] = "Presión ambiente (mmHg)";
inline constexpr char kRotameterCaption[] = "Lectura del rotámetro";

// The rotameter dialog's "AVISO" for the text of its box: not one number, or a reading off the
// scale; empty for a reading of the scale.
std::string rotameterTextProblem(const std::string& text);

// What the main window's boxes hold for a run: their texts, the unit of T1 chosen (nothing
// when none is), the rotameter reading taken (nothing before one is taken) and the method.
struct FormBoxes {
    std::string t1, pressure, level, tamb, pamb;
    std::optional<TemperatureUnit> unit;
    std::optional<double> rotameter;
    Method method = Method::NewCorrelation;
};

// The corrected barometer reading of the ambient boxes, as "Corregir!!!" gives it: both boxes
// must hold one number each and the correction must accept them. `problem` is the "AVISO"
// when not (the corrected box is then emptied).
struct Correction {
    std::string problem;
    double tamb = 0;      // ºC, as read
    double corrected = 0; // mmHg
};
Correction correction(const std::string& tambText, const std::string& pambText,
                      const CorrectionTables& tables, const std::string& point = ".");

// The whole check of "CALCULAR!!!!", in its order: a unit for T1; the data that are missing;
// the inlet range on the number T1's text starts with; every box one number; the ranges of the
// whole input; the correction of the ambient values. `problem` is the first "AVISO", else
// `input` holds the eight values of PASS.txt (its pamb the corrected reading the corrected box
// shows). `correctionRefused`: the last step failed, and the corrected box is emptied.
struct FormCheck {
    std::string problem;
    bool correctionRefused = false;
    RunInput input;
};
FormCheck checkForm(const FormBoxes& boxes, const CorrectionTables& tables,
                    const std::string& point = ".");

} // namespace core
