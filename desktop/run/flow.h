#pragma once

#include "core/flow.h"

#include "run/runinput.h"

#include <QLocale>
#include <QString>

namespace run {

// The cooling-water flow is the core's (core/flow.h): the rotameter's calibration, the water
// density and the flow of an input; here the density table's file is read and the texts meet
// QString and QLocale.
using core::CoolingFlow;
using core::FlowAxis;
using core::flowShown;
using core::litresPerMinute;
using core::rotameterFlow;

// The density table of bd.txt, read from a directory.
class WaterDensity : public core::WaterDensity {
public:
    // Reads bd.txt from `directory`; an empty text on success, else a Spanish sentence.
    QString load(const QString& directory);
};

// The density table of the program's data, loaded once by whoever knows where the data lie
// (the main window from its start directory, terval-estudio from its data directory).
const WaterDensity& waterDensity();
QString loadWaterDensity(const QString& directory);

// The flow of an input: L/min, and kg/s with the density at its T1 (see core::coolingFlow).
CoolingFlow coolingFlow(const RunInput& input, const WaterDensity& density = waterDensity());

// The flow as one line: "52.2 L/min, 0.867 kg/s", the locale's decimal separator.
QString flowLine(const CoolingFlow& flow, const QLocale& locale,
                 const QString& separator = QStringLiteral(", "));

// What the main window shows beside the rotameter for the reading taken (see core::flowNote).
struct FlowNote {
    QString text;
    QString tooltip;
};
FlowNote flowNote(double reading, std::optional<TemperatureUnit> unit, const QString& t1Text,
                  const QLocale& locale);

// A run's value across a plot against the cooling water, and the axis title.
double flowAxisValue(FlowAxis axis, const RunInput& input, double inputValue);
QString flowAxisTitle(FlowAxis axis, const QString& inputTitle);

} // namespace run
