#pragma once

// The seven outputs of a run, in the order resultados.txt gives them (T2 to T6 on line 9, in
// ºC, and the two mass flows on line 11, in kg/s): the one list of their names, as tables, files
// and plots name them.

namespace core {

enum class OutputKind { Temperature, MassFlow };

struct Output {
    const char* name;
    OutputKind kind;
};

inline constexpr int kOutputCount = 7;

inline constexpr Output kOutputs[kOutputCount] = {
    {"T2", OutputKind::Temperature}, {"T3", OutputKind::Temperature},
    {"T4", OutputKind::Temperature}, {"T5", OutputKind::Temperature},
    {"T6", OutputKind::Temperature}, {"Mevap", OutputKind::MassFlow},
    {"Mcond", OutputKind::MassFlow}};

} // namespace core
