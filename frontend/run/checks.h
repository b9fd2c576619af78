#pragma once

#include "runinput.h"

#include <QString>

namespace run {

// The range checks of one run's inputs, the same for the window, the study and the command
// line. Each returns an empty text when the value is valid, else the Spanish sentence of the
// "AVISO" (naming the quantity and its range). The ranges are those of rangos.h.
QString inletProblem(double celsius); // the main window's own T1 message
QString pressureProblem(double psig);
QString levelProblem(double cm);
QString rotameterProblem(double reading);

// The first problem of a whole input, in the order T1, pressure, level, rotameter; empty when
// the input can be sent to the engine.
QString inputProblem(const RunInput& input);

// The "AVISO" for a box whose text is not one number (see parseNumber): names the box by its
// caption and quotes the text, or says that the box is empty.
QString numberProblem(const QString& box, const QString& text);

} // namespace run
