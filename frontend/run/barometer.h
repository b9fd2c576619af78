#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace run {

// The barometer correction tables, indexed from 1 as they are laid out in their files.
struct CorrectionTables {
    // temperatura.txt: row 1 holds the readings (mmHg) in columns 2 to 5, column 1 of rows 2
    // to 16 the ambient temperatures (ºC); the rest is the temperature correction (mmHg).
    double T[17][6] = {};
    // latitud.txt: row 1 the readings (mmHg), row 2 the latitude correction at 10ºN (mmHg).
    double L[3][5] = {};
};

// The ambient values the correction accepts, the ranges its tables cover: ºC and mmHg.
inline constexpr double kCorrectionTambMin = 20, kCorrectionTambMax = 34;
inline constexpr double kCorrectionPambMin = 680, kCorrectionPambMax = 740;

// Reads both tables from the directory. Returns an empty text on success, otherwise a
// sentence in Spanish that says what is wrong with which file.
QString loadCorrectionTables(const QString& directory, CorrectionTables* tables);

// The barometer reading pamb (mmHg) corrected for the ambient temperature tamb (ºC) and for
// the latitude, to a hundredth of a mmHg (the digits the reading supports, the value shown and
// sent to the engine); nothing when tamb or pamb lies outside 20..34 ºC or 680..740 mmHg.
std::optional<double> correctedPressure(const CorrectionTables& tables, double tamb, double pamb);

// Why correctedPressure() refuses the ambient values, naming each one out of its table and the
// table's range (numbers with the locale's decimal separator); empty when it does not.
QString correctionProblem(double tamb, double pamb, const QLocale& locale = QLocale::c());

// The two ranges of the correction, in a few words.
QString correctionRangeMessage();

} // namespace run
