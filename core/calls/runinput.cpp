/*
 * Lists the page's calls on a run's inputs, each reading its arguments from a JSON array by
 * position and passing them to one core function.
 */
#include "core/calls.h"

namespace core {

std::vector<Call> runInputCalls() {
    return {
        {"passFileContents",
         [](const Json& a) { return Json(passFileContents(runInput(a.at(0)))); }},
        {"inletCelsius",
         [](const Json& a) { return numberOrNull(inletCelsius(runInput(a.at(0)))); }},
        {"shownTemperature",
         [](const Json& a) {
             // A number that is no unit's code falls back to Celsius, but an argument that is no
             // number throws.
             return numberOrNull(shownTemperature(
                 number(a.at(0)),
                 unitOfCode(a.at(1).get<int>()).value_or(TemperatureUnit::Celsius)));
         }},
        {"unitName",
         [](const Json& a) {
             return Json(
                 unitName(unitOfCode(a.at(0).get<int>()).value_or(TemperatureUnit::Celsius)));
         }},
        {"methodName",
         [](const Json& a) {
             return Json(
                 methodName(methodOfCode(a.at(0).get<int>()).value_or(Method::NewCorrelation)));
         }},
    };
}

} // namespace core
