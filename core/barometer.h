#pragma once

#include <optional>
#include <string>

// The barometer correction: the reading corrected for the ambient temperature and for the
// laboratory's latitude (10ºN), by the tables temperatura.txt and latitud.txt.
namespace core {

// The barometer correction tables, indexed from 1 as they are laid out in their files.
struct CorrectionTables {
    // temperatura.txt: row 1 holds the readings (mmHg) in columns 2 to 5, column 1 of rows 2
    // to 16 the ambient temperatures (ºC); the rest is the temperature correction (mmHg).
    double T[17][6] = {};
    // latitud.txt: row 1 the readings (mmHg), row 2 the latitude correction at 10ºN (mmHg).
    double L[3][5] = {};
};

// The names of the tables' files.
inline constexpr char kTemperatureTableFile[] = "temperatura.txt";
inline constexpr char kLatitudeTableFile[] = "latitud.txt";

// The ambient values the correction accepts, the ranges its tables cover: ºC and mmHg.
inline constexpr double kCorrectionTambMin = 20, kCorrectionTambMax = 34;
inline constexpr double kCorrectionPambMin = 680, kCorrectionPambMax = 740;

// Reads both tables from their files' texts (nothing for a file that could not be opened):
// numbers separated by commas, blanks or line breaks, 16 × 5 and 2 × 4 of them, the keys
// rising and covering the accepted ranges. Returns an empty text on success, otherwise a
// sentence in Spanish that says what is wrong with which file; `tables` is left as it was
// then.
std::string readCorrectionTables(const std::optional<std::string>& temperatureText,
                                 const std::optional<std::string>& latitudeText,
                                 CorrectionTables* tables);

// The barometer reading pamb (mmHg) corrected for the ambient temperature tamb (ºC) and for
// the latitude, to a hundredth of a mmHg (the digits the reading supports, the value shown and
// sent to the engine); nothing when tamb or pamb lies outside 20..34 ºC or 680..740 mmHg.
std::optional<double> correctedPressure(const CorrectionTables& tables, double tamb, double pamb);

// Why correctedPressure() refuses the ambient values, naming each one out of its table and the
// table's range (numbers with the decimal separator `point`); empty when it does not.
std::string correctionProblem(double tamb, double pamb, const std::string& point = ".");

// The two ranges of the correction, in a few words.
std::string correctionRangeMessage();

} // namespace core
