#pragma once

#include "core/checks.h"

#include "run/barometer.h"
#include "run/runinput.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace run {

// The range checks of one run's inputs and their sentences are the core's (core/checks.h),
// the same for the window, the study, the command line and the page; here they meet QString
// and QLocale. Each returns an empty text when the value is valid, else the Spanish sentence
// of the "AVISO" (naming the quantity and its range), its numbers with the locale's decimal
// separator.
QString inletProblem(double celsius, TemperatureUnit unit = TemperatureUnit::Celsius,
                     const QLocale& locale = QLocale::c());
QString pressureProblem(double psig);
QString levelProblem(double cm);
QString rotameterProblem(double reading);

// The first problem of a whole input, in the order T1, pressure, level, rotameter; empty when
// the input can be sent to the engine. The T1 range is given in the input's own unit.
QString inputProblem(const RunInput& input, const QLocale& locale = QLocale::c());

// The main window's "AVISO" for missing data, naming what is missing: the pressure and level
// boxes by their captions (empty, or without a number other than 0 to start with), and the
// rotameter reading not yet taken.
QString missingDataProblem(bool pressure, bool level, bool rotameter);

// The "AVISO" for a box whose text is not one number (see parseNumber): names the box by its
// caption and quotes the text, or says that the box is empty.
QString numberProblem(const QString& box, const QString& text);

// The rotameter dialog's "AVISO" for the text of its box; empty for a reading of the scale.
QString rotameterTextProblem(const QString& text);

// What the main window's boxes hold for a run (see core::checkForm): their texts, the unit of
// T1 chosen, the rotameter reading taken and the method.
struct FormBoxes {
    QString t1, pressure, level, tamb, pamb;
    std::optional<TemperatureUnit> unit;
    std::optional<double> rotameter;
    Method method = Method::NewCorrelation;
};

// The corrected barometer reading of the ambient boxes, or the "AVISO" why not.
struct Correction {
    QString problem;
    double tamb = 0;
    double corrected = 0;
};
Correction correction(const QString& tamb, const QString& pamb, const CorrectionTables& tables,
                      const QLocale& locale);

// The whole check of "CALCULAR!!!!": the first "AVISO", else the eight values of PASS.txt.
struct FormCheck {
    QString problem;
    bool correctionRefused = false; // the corrected box is emptied
    RunInput input;
};
FormCheck checkForm(const FormBoxes& boxes, const CorrectionTables& tables, const QLocale& locale);

} // namespace run
