#pragma once

#include "runinput.h"

#include <QLocale>
#include <QString>

namespace run {

// The range checks of one run's inputs, the same for the window, the study and the command
// line. Each returns an empty text when the value is valid, else the Spanish sentence of the
// "AVISO" (naming the quantity and its range). The ranges are those of rangos.h.
// The main window's own T1 message: the range in `unit`, its numbers with the locale's decimal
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

} // namespace run
