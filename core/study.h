#pragma once

#include "core/export.h"
#include "core/results.h"
#include "core/runinput.h"
#include "core/variable.h"

#include <optional>
#include <string>
#include <vector>

namespace core {

class WaterDensity;

// The evaporator methods a study runs: one of them, or both as two series.
enum class StudyMethods { New, Literature, Both };

// What a study runs: the base case, the varied condition over a range, and the methods.
struct StudyPlan {
    RunInput base; // its pamb is the corrected barometer reading
    StudyVariable variable = StudyVariable::Inlet;
    double from = 20, to = 95;  // in the unit of the variable (T1 in the unit of base.unit)
    std::optional<double> step; // the step between two points; else `points` evenly spaced
    int points = 30;
    StudyMethods methods = StudyMethods::New;
};

// The most points a study runs (values times methods).
inline constexpr int kMaxStudyPoints = 500;

// The inputs of every run of the plan into *inputs, in order: each value from `from` towards
// `to` (with a step, `to` itself the last even where the step does not divide the range; whole
// readings for the rotameter), with the new correlation first where both methods run. An empty
// text on success, else the Spanish sentence of the "AVISO", its numbers with `point` as the
// decimal separator, when the plan cannot be run (no step or too many points, or a value outside
// the range of the main window's checks); *inputs is then empty.
std::string studyInputs(const StudyPlan& plan, std::vector<RunInput>* inputs,
                        const std::string& point = ".");
// Where the values of a plan differ from what its boxes ask, in sentences for the window and the
// command line: a step that does not divide the range still ends at `to`, the last interval
// shorter; a rotameter study takes whole readings, as the rotameter's scale shows them (which
// ones are named). Empty when neither applies, or when the plan cannot be run.
std::string studyValuesNote(const StudyPlan& plan, const std::string& point = ".");

// The varied condition's name and unit for a column or an axis, for example "T1 (ºC)" or
// "Presión de operación (psig)".
std::string variableTitle(StudyVariable variable, TemperatureUnit unit);

// One point of a study: what PASS.txt received and how the run ended.
struct StudyPoint {
    RunInput input;
    bool finished = false; // false: not run yet, or never run because the study was cancelled
    RunOutcome outcome;
};

// "ok", "pendiente" for a point not run yet, or the reason in words.
std::string pointState(const StudyPoint& point);

// The table of a study as it is exported: a header naming each column and its unit, then one
// row per point: the eight PASS.txt values, T2 to T6 in `unit`, the two flows of the results
// file, the state, then the cooling-water flow of the reading in L/min and kg/s (kg/s empty
// without the density table), how the condenser was solved ("iterativa" or "directa") and
// whether T4 is the saturation temperature for want of superheating ("sí" or "no"); a point
// without results leaves T2 to the flows and the last two empty. Numbers with `point` as the
// decimal separator.
Cells studyHeader(TemperatureUnit t1Unit, TemperatureUnit unit);
// The titles of the seven result columns: T2 to T6 in `unit`, then the two flows.
Cells resultHeader(TemperatureUnit unit);
std::vector<Cells> studyRows(const std::vector<StudyPoint>& points, TemperatureUnit unit,
                             const WaterDensity& density, const std::string& point = ".");
// The same as a CSV document of the dialect, T1's column in the unit of the first point.
std::string studyCsv(const std::vector<StudyPoint>& points, TemperatureUnit unit,
                     CsvDialect dialect, const WaterDensity& density);
// The same as tab-separated text for the clipboard.
std::string studyText(const std::vector<StudyPoint>& points, TemperatureUnit unit,
                      const WaterDensity& density, const std::string& point = ".");

} // namespace core
