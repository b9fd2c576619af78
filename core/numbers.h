#pragma once

#include <optional>
#include <string>

// The number rule of the simulator, the same for every face: how a box's text is read and how
// a number is written back. Texts are UTF-8; `point` is the decimal separator a face writes
// (a point by default, a comma in a Spanish locale).
namespace core {

// The number a box holds: its whole text, blanks around it removed, must be one decimal number
// (optional sign, digits with one decimal separator, a point or a comma, optional exponent).
// Nothing when the text is empty or is not one number ("1.2.3", "25-", "7 8", "1e").
std::optional<double> parseNumber(const std::string& text);

// The number at the start of a text once blanks, tabs and line feeds are removed (optional
// sign, digits with at most one decimal separator, a point or a comma, optional exponent);
// 0 when the text does not start with a number. The level box follows its text by this rule
// while it is typed.
double leadingNumber(const std::string& text);

// A number as a window shows it: ordinary decimal notation (never an exponent), at most
// 15 significant digits, no trailing zeros; empty when not finite.
std::string shownNumber(double value, const std::string& point = ".");

// A number read from a file as a message quotes it: as shownNumber() writes it, but with an
// exponent ("-1e308", "2.5e-9") from 1e15 up and below 1e-6 in size, so that no number fills
// a line.
std::string quotedNumber(double value);

// A value fixed to `decimals` decimals, halves away from zero (a result that rounds to zero
// keeps its sign: "-0.00"), no group separators; empty when not finite. A result as the window
// shows it: the decimals resultados.txt gives it (2 for a temperature, 7 for a flow), whatever
// unit it is shown in.
std::string shownResult(double value, int decimals, const std::string& point = ".");

// What a number in a window, a table or a file stands for, and so the decimals it is shown
// with, trailing zeros kept: a result with the decimals resultados.txt writes it with (2 for a
// temperature, in whatever unit; 7 for a mass flow), the cooling-water flow a rotameter reading
// stands for (1 in L/min, 3 in kg/s), and a deviation as the session rounds it (2 in K, 1 in %).
// The one rule of the windows and of every export: the session's table, CSV and report, the
// study's table and CSV.
enum class Shown {
    Temperature,
    MassFlow,
    FlowLitres,
    FlowKilograms,
    TemperatureDeviation,
    FlowDeviation
};
struct ShownDecimals {
    Shown quantity;
    int decimals;
};
inline constexpr ShownDecimals kShownDecimals[] = {
    {Shown::Temperature, 2},          {Shown::MassFlow, 7},
    {Shown::FlowLitres, 1},           {Shown::FlowKilograms, 3},
    {Shown::TemperatureDeviation, 2}, {Shown::FlowDeviation, 1}};
int shownDecimals(Shown quantity);

// A quantity by that rule: its value times 10^decimals rounded to a whole number (halves away
// from zero) and written with its decimals, a rounded -0 without its sign; empty when not
// finite.
std::string shownQuantity(double value, Shown quantity, const std::string& point = ".");

} // namespace core
