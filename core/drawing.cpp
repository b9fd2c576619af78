/*
 * Turns readings into angles and positions of the drawings' moving parts, by straight-line
 * formulas.
 */
#include "core/drawing.h"

#include "rangos.h"

#include <algorithm>
#include <cmath>

namespace core {

double needleAngle(double psig) {
    // Half the scale, 125 psig, gives 135 degrees.
    return 270 * std::clamp(psig, 0.0, gaugeFullScale) / gaugeFullScale;
}

double floatRise(double reading) {
    return 33 *
           (std::clamp(reading, RANGO_ROTAMETRO_MIN, RANGO_ROTAMETRO_MAX) - RANGO_ROTAMETRO_MIN) /
           (RANGO_ROTAMETRO_MAX - RANGO_ROTAMETRO_MIN);
}

TubesLiquid tubesLiquid(double level) {
    return {static_cast<float>(5295 - level * 2835 / RANGO_NIVEL_MAX),
            static_cast<float>(level * 2820 / RANGO_NIVEL_MAX)};
}

double rotameterFloatTop(double reading) {
    // 3160 is where this line would put a reading of 0; 2385 is the travel between the scale's
    // ends, 2895 - 510.
    return 3160 - reading * 2385 / (RANGO_ROTAMETRO_MAX - RANGO_ROTAMETRO_MIN);
}

double rotameterReadingAt(double top) {
    // rotameterFloatTop() solved for the reading, then rounded to a whole one.
    return std::round((3160 - top) * (RANGO_ROTAMETRO_MAX - RANGO_ROTAMETRO_MIN) / 2385);
}

} // namespace core
