#pragma once

#include "core/runinput.h"

#include <optional>
#include <string>

// The condition a study or a scan varies, the others held at a base case.
namespace core {

enum class StudyVariable { Inlet, Pressure, Level, Rotameter };

// "t1", "presion", "nivel" or "rotametro", as the page names the conditions.
std::string variableName(StudyVariable variable);
// The condition of a name; nothing for any other text.
std::optional<StudyVariable> variableNamed(const std::string& name);

// The value of the varied condition in an input.
double variedValue(const RunInput& input, StudyVariable variable);
// Sets the varied condition in an input to `value`.
void setVariedValue(RunInput& input, StudyVariable variable, double value);

} // namespace core
