#include "barometer.h"

#include "numbers.h"
#include "tablefile.h"

#include <cmath>
#include <vector>

namespace core {
namespace {

// The latitude correction at a reading of exactly 740 mmHg.
const double kLatitudeAt740 = 1.87;

// The `count` numbers of a table's text, separated by commas, blanks or line breaks.
std::string readNumbers(const std::optional<std::string>& text, const std::string& name,
                        size_t count, std::vector<double>* out) {
    if (!text)
        return "No se pudo abrir la tabla de corrección " + name + ".";
    const std::vector<std::string> fields = tableFields(*text, true);
    for (const std::string& field : fields) {
        const std::optional<double> v = tableNumber(field);
        if (!v || !std::isfinite(*v))
            return "La tabla de corrección " + name + " tiene un valor que no es un número: \"" +
                   field + "\".";
        out->push_back(*v);
    }
    // More numbers than the layout holds means the file is not laid out as we read it (a
    // decimal comma, for one, splits every number in two).
    if (fields.size() != count)
        return "La tabla de corrección " + name + " tiene " + std::to_string(fields.size()) +
               " números y debe tener " + std::to_string(count) + ".";
    return "";
}

} // namespace

std::string readCorrectionTables(const std::optional<std::string>& temperatureText,
                                 const std::optional<std::string>& latitudeText,
                                 CorrectionTables* tables) {
    const std::string temperatureFile = kTemperatureTableFile;
    const std::string latitudeFile = kLatitudeTableFile;
    std::vector<double> t, l;
    std::string error = readNumbers(temperatureText, temperatureFile, 16 * 5, &t);
    if (error.empty())
        error = readNumbers(latitudeText, latitudeFile, 2 * 4, &l);
    if (!error.empty())
        return error;

    CorrectionTables loaded;
    for (int r = 1; r <= 16; ++r)
        for (int c = 1; c <= 5; ++c)
            loaded.T[r][c] = t[static_cast<size_t>(r - 1) * 5 + static_cast<size_t>(c - 1)];
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 4; ++c)
            loaded.L[r][c] = l[static_cast<size_t>(r - 1) * 4 + static_cast<size_t>(c - 1)];

    // The correction brackets its arguments between neighbouring keys, so the keys must rise
    // and cover the whole accepted range.
    bool ordered = loaded.T[2][1] <= kCorrectionTambMin && loaded.T[16][1] >= kCorrectionTambMax &&
                   loaded.T[1][2] <= kCorrectionPambMin && loaded.T[1][5] >= kCorrectionPambMax;
    for (int r = 3; r <= 16; ++r)
        ordered = ordered && loaded.T[r][1] > loaded.T[r - 1][1];
    for (int c = 3; c <= 5; ++c)
        ordered = ordered && loaded.T[1][c] > loaded.T[1][c - 1];
    const std::string range = " no tiene sus claves en orden creciente o no cubre el rango de 20 "
                              "a 34 ºC y de 680 a 740 mmHg.";
    if (!ordered)
        return "La tabla de corrección " + temperatureFile + range;
    ordered = loaded.L[1][1] <= kCorrectionPambMin && loaded.L[1][4] >= kCorrectionPambMax;
    for (int c = 2; c <= 4; ++c)
        ordered = ordered && loaded.L[1][c] > loaded.L[1][c - 1];
    if (!ordered)
        return "La tabla de corrección " + latitudeFile + range;

    *tables = loaded;
    return "";
}

std::optional<double> correctedPressure(const CorrectionTables& tables, double tamb, double pamb) {
    const auto& T = tables.T;
    const auto& L = tables.L;
    if (!(tamb >= kCorrectionTambMin && tamb <= kCorrectionTambMax))
        return std::nullopt;
    if (!(pamb >= kCorrectionPambMin && pamb <= kCorrectionPambMax))
        return std::nullopt;

    // Temperature bracket: the first row whose temperature is not below tamb.
    int j = 2;
    while (j < 16 && T[j][1] < tamb)
        ++j;
    const double w = j == 2 ? 0.0 : (tamb - T[j][1]) / (T[j - 1][1] - T[j][1]);
    auto atTemperature = [&](int c) {
        return j == 2 ? T[j][c] : T[j][c] + w * (T[j - 1][c] - T[j][c]);
    };

    // To a hundredth of a mmHg, the digits the reading supports: the value the window shows is
    // the value PASS.txt receives.
    const auto shown = [](double corrected) { return std::round(corrected * 100) / 100; };
    if (pamb == kCorrectionPambMax)
        return shown((pamb - kLatitudeAt740) - atTemperature(5));

    // Pressure bracket: the first reading, from column 2 on, that is not below pamb.
    int k = 2;
    while (k < 5 && T[1][k] < pamb)
        ++k;
    double v = atTemperature(k);
    if (k > 2)
        v += (pamb - T[1][k]) / (T[1][k - 1] - T[1][k]) * (atTemperature(k - 1) - atTemperature(k));

    int m = 1;
    while (m < 4 && L[1][m] < pamb)
        ++m;
    double lat = L[2][m];
    if (m > 1)
        lat += (pamb - L[1][m]) / (L[1][m - 1] - L[1][m]) * (L[2][m - 1] - L[2][m]);
    return shown((pamb - lat) - v);
}

std::string correctionProblem(double tamb, double pamb, const std::string& point) {
    std::string out;
    if (!(tamb >= kCorrectionTambMin && tamb <= kCorrectionTambMax))
        out = "la temperatura ambiente (" + shownNumber(tamb, point) +
              " ºC) está fuera de su tabla, que va de 20 a 34 ºC";
    if (!(pamb >= kCorrectionPambMin && pamb <= kCorrectionPambMax))
        out += (out.empty() ? "" : ", y ") + std::string("la presión ambiente (") +
               shownNumber(pamb, point) + " mmHg) está fuera de su tabla, que va de 680 a 740 mmHg";
    if (out.empty())
        return "";
    return "No se puede corregir la presión del barómetro: " + out + ".";
}

std::string correctionRangeMessage() {
    return "El rango en temperatura es de 20 a 34 ºC\n"
           "y el de presión es de 680 a 740 mmHg";
}

} // namespace core
