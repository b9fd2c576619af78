#pragma once

#include "core/numbers.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

namespace run {

// The number a box holds: its whole text, blanks around it removed, must be one decimal number
// (optional sign, digits with one decimal separator, a point or a comma, optional exponent).
// Nothing when the text is empty or is not one number ("1.2.3", "25-", "7 8", "1e").
std::optional<double> parseNumber(const QString& text);

// The number at the start of a text once blanks, tabs and line feeds are removed (optional
// sign, digits with at most one decimal separator, a point or a comma, optional exponent);
// 0 when the text does not start with a number. The level box follows its text by this rule
// while it is typed.
double leadingNumber(const QString& text);

// A number as the window shows it: ordinary decimal notation (never an exponent), at most
// 15 significant digits, no trailing zeros, the locale's decimal separator (a point by default).
QString shownNumber(double value, const QLocale& locale = QLocale::c());

// A number read from a file as a message quotes it: as shownNumber() writes it, but with an
// exponent ("-1e308", "2.5e-9") from 1e15 up and below 1e-6 in size, so that no number fills
// a line.
QString quotedNumber(double value);

// A result as the window shows it: fixed to the decimals resultados.txt gives it (2 for a
// temperature, 7 for a flow), whatever unit it is shown in; the locale's decimal separator, no
// group separators.
QString shownResult(double value, int decimals, const QLocale& locale = QLocale::c());

// What a number stands for, and so the decimals it is shown with: the core's rule of shown
// quantities.
using core::Shown;
int shownDecimals(Shown quantity);

// A quantity by that rule: rounded to its decimals (halves away from zero), in ordinary
// decimal notation with the locale's decimal separator (a point by default) and no group
// separators; empty when not finite.
QString shownQuantity(double value, Shown quantity, const QLocale& locale = QLocale::c());
// The same with the decimal separator `number` writes, where a table is written by a function
// that writes its other numbers (a CSV dialect's, or the window's).
QString shownQuantity(double value, Shown quantity, const std::function<QString(double)>& number);

} // namespace run
