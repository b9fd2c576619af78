#pragma once

#include <QLocale>
#include <QString>

// The front end's one text-to-number rule: the number at the start of the text once blanks,
// tabs and line feeds are removed (optional sign, digits with at most one point, optional
// exponent); 0 when the text does not start with a number. A comma is not a decimal separator.
double numericValue(const QString& text);

// A number as the window shows it: ordinary decimal notation (never an exponent), at most
// 15 significant digits, no trailing zeros, the locale's decimal separator (a point by default).
QString shownNumber(double value, const QLocale& locale = QLocale::c());
