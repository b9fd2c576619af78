/*
 * Answers a JSON request by calling a C++ function by name. terval_core_call() passes the text to
 * call(), which parses it, finds the name in a table gathered from the parts' lists, runs that
 * entry on the argument list and wraps its value or a failure sentence as JSON. The helpers
 * convert values both ways for the entries, with NaN on this side matching null on the other.
 */
#include "calls.h"

#include <cmath>
#include <exception>
#include <limits>
#include <map>

namespace core {
namespace {

const std::map<std::string, Call>& calls() {
    // Built on the first request and kept from then on. emplace() does not overwrite, so if two
    // parts list the same name the earlier part's entry stays.
    static const std::map<std::string, Call> all = [] {
        std::map<std::string, Call> m;
        for (const auto& part :
             {numbersCalls(), runInputCalls(), checksCalls(), resultsCalls(), studyCalls(),
              scanCalls(), sessionCalls(), practiceCalls(), drawingCalls()})
            for (const Call& c : part)
                m.emplace(c.name, c);
        return m;
    }();
    return all;
}

Json failure(const std::string& sentence) {
    return Json{{"error", sentence}};
}

} // namespace

// Any kind but a number gives NaN without throwing, the text "3" included.
double number(const Json& value) {
    return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

Json numberOrNull(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

std::string text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : "";
}

RunInput runInput(const Json& value) {
    RunInput input;
    input.t1 = number(value.at("t1"));
    input.tamb = number(value.at("tamb"));
    input.pamb = number(value.at("pamb"));
    input.pressure = number(value.at("pressure"));
    input.level = number(value.at("level"));
    input.rotameter = number(value.at("rotameter"));
    // A missing key or a code that is not a number throws, but a number that is no known code
    // falls back to the default here.
    input.method = methodOfCode(value.at("method").get<int>()).value_or(Method::NewCorrelation);
    input.unit = unitOfCode(value.at("unit").get<int>()).value_or(TemperatureUnit::Celsius);
    return input;
}

Json toJson(const RunInput& input) {
    return Json{{"t1", numberOrNull(input.t1)},       {"tamb", numberOrNull(input.tamb)},
                {"pamb", numberOrNull(input.pamb)},   {"pressure", numberOrNull(input.pressure)},
                {"level", numberOrNull(input.level)}, {"rotameter", numberOrNull(input.rotameter)},
                {"method", methodCode(input.method)}, {"unit", unitCode(input.unit)}};
}

std::string call(const std::string& request) {
    // With false as the third argument, malformed text gives a discarded value instead of an
    // exception, which matters because this line is outside the try below.
    const Json r = Json::parse(request, nullptr, false);
    if (r.is_discarded() || !r.is_object() || !r.contains("f") || !r["f"].is_string())
        return failure("not a call: " + request).dump();
    const auto found = calls().find(r["f"].get<std::string>());
    if (found == calls().end())
        return failure("no call named " + r["f"].get<std::string>()).dump();
    // A request without "a" counts as an empty list, enough for entries that take no arguments.
    const Json arguments = r.contains("a") ? r["a"] : Json::array();
    if (!arguments.is_array())
        return failure("the arguments of " + found->first + " are not a list").dump();
    // (Arguments of the wrong kind or too few throw from the JSON library: the caller's fault.)
    try {
        return Json{{"r", found->second.function(arguments)}}.dump();
    } catch (const std::exception& e) {
        return failure("the arguments of " + found->first + " do not fit it: " + e.what()).dump();
    }
}

} // namespace core

extern "C" const char* terval_core_call(const char* request) {
    // Static so that the returned pointer outlives this function; each request overwrites the same
    // string, so calls must not overlap.
    static std::string answer;
    answer = core::call(request);
    return answer.c_str();
}
