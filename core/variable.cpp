/*
 * Ties each study variable to its name and to its field in a RunInput. One table serves the
 * lookups in both directions, and variedField alone picks the field, so reading and setting a
 * value agree on it.
 */
#include "variable.h"

namespace core {
namespace {

const std::pair<StudyVariable, const char*> kNames[] = {{StudyVariable::Inlet, "t1"},
                                                        {StudyVariable::Pressure, "presion"},
                                                        {StudyVariable::Level, "nivel"},
                                                        {StudyVariable::Rotameter, "rotametro"}};

double* variedField(RunInput& input, StudyVariable variable) {
    switch (variable) {
    case StudyVariable::Inlet:
        return &input.t1;
    case StudyVariable::Pressure:
        return &input.pressure;
    case StudyVariable::Level:
        return &input.level;
    case StudyVariable::Rotameter:
        break;
    }
    // The rotameter's case breaks out of the switch to end here, so every path returns a field.
    return &input.rotameter;
}

} // namespace

std::string variableName(StudyVariable variable) {
    for (const auto& [v, name] : kNames)
        if (v == variable)
            return name;
    return "";
}

std::optional<StudyVariable> variableNamed(const std::string& name) {
    // The comparison is exact: "T1" does not match "t1".
    for (const auto& [v, n] : kNames)
        if (name == n)
            return v;
    return std::nullopt;
}

double variedValue(const RunInput& input, StudyVariable variable) {
    // variedField needs an input it may change, so a const one is read through a copy.
    RunInput copy = input;
    return *variedField(copy, variable);
}

void setVariedValue(RunInput& input, StudyVariable variable, double value) {
    *variedField(input, variable) = value;
}

} // namespace core
