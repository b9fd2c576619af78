/*
 * Lets the drawing's geometry be reached by name through JSON. Each entry reads its first argument
 * as a number, passes it to one function and returns the result with null for anything not finite;
 * a missing argument throws, which call() answers as an error.
 */
#include "core/drawing.h"
#include "core/calls.h"

namespace core {

std::vector<Call> drawingCalls() {
    return {
        {"needleAngle", [](const Json& a) { return numberOrNull(needleAngle(number(a.at(0)))); }},
        {"floatRise", [](const Json& a) { return numberOrNull(floatRise(number(a.at(0)))); }},
        // {"top", "height"}, twips.
        {"tubesLiquid",
         [](const Json& a) {
             const TubesLiquid liquid = tubesLiquid(number(a.at(0)));
             return Json{{"top", numberOrNull(liquid.top)},
                         {"height", numberOrNull(liquid.height)}};
         }},
        {"rotameterFloatTop",
         [](const Json& a) { return numberOrNull(rotameterFloatTop(number(a.at(0)))); }},
        {"rotameterReadingAt",
         [](const Json& a) { return numberOrNull(rotameterReadingAt(number(a.at(0)))); }},
    };
}

} // namespace core
