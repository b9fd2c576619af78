#pragma once

#include "runinput.h"
#include "study.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// A practice as an instructor hands it out (its file is described in docs/practice.md): the
// conditions to start from, the ranges a group may use, the study it asks for; and what is said
// of a run or a study that leaves its ranges.
namespace core {

// Operating conditions as a practice or the remembered inputs give them; each one optional.
struct Conditions {
    std::optional<double> t1; // in the unit of `unit` (ºC when that is not given)
    std::optional<TemperatureUnit> unit;
    std::optional<double> pressure;  // psig
    std::optional<double> level;     // cm
    std::optional<double> rotameter; // scale reading, a whole number from 3 to 30
    std::optional<double> tamb;      // ºC
    std::optional<double> barometer; // the reading as read, mmHg, before the correction
    std::optional<Method> method;
};

// The inputs a practice may bound, by their names in the file.
enum class PracticeInput { Inlet, Pressure, Level, Rotameter, AmbientTemperature, Barometer };
inline constexpr PracticeInput kPracticeInputs[] = {
    PracticeInput::Inlet,     PracticeInput::Pressure,           PracticeInput::Level,
    PracticeInput::Rotameter, PracticeInput::AmbientTemperature, PracticeInput::Barometer};

struct PracticeRange {
    double from = 0, to = 0; // both ends included; T1 in the practice's unit
};

// What the rules of a practice's ranges read of it: its title, the unit of its T1, its ranges,
// the variable it asks to vary and the step of that study.
struct PracticeBounds {
    std::string title;
    TemperatureUnit inletUnit = TemperatureUnit::Celsius;
    std::map<PracticeInput, PracticeRange> ranges;
    std::optional<StudyVariable> vary;
    std::optional<double> studyStep;
};

// The name of a practice input as the file writes it: "t1", "presion", ..., "barometro".
std::string practiceKey(PracticeInput input);

// Why a value cannot be taken as the condition `input` of the window (its range, a whole
// rotameter reading, the ambient values the barometer correction accepts); empty when it can.
// T1 in `inletUnit`, and its range said in that unit.
std::string conditionProblem(PracticeInput input, double value, TemperatureUnit inletUnit);

// The practice's range of a variable a study varies, T1 in `unit`; nothing when the practice
// bounds it not.
std::optional<PracticeRange> practiceStudyRange(const PracticeBounds& practice,
                                                StudyVariable variable, TemperatureUnit unit);

// The step of the study the practice asks for, T1's in `unit`; nothing when it sets none.
std::optional<double> practiceStudyStep(const PracticeBounds& practice, TemperatureUnit unit);

// The "AVISO" for a run outside the practice's ranges: it names the range and the value, T1 in
// the unit the run gives it in ("fija ... en" for a range of one value); empty when the run lies
// inside all of them. `barometer` is the reading before the correction.
std::string practiceRangeProblem(const PracticeBounds& practice, const RunInput& input,
                                 double barometer);

// The same for a study: its range of the varied value (from `from` to `to`, both typed) must
// lie inside the practice's range of it, and its base case inside the others; the sentence
// names the range and what the study asked for. Empty when the study keeps to them.
// `barometer` is the base case's reading before the correction.
std::string practiceStudyProblem(const PracticeBounds& practice, const StudyPlan& plan,
                                 double barometer);

} // namespace core
