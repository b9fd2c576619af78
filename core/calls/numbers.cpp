/*
 * Makes the reading and writing of numbers callable by name through JSON. Each entry takes its
 * arguments by position, hands them to one function and wraps the result, while the helpers above
 * the list supply defaults for a quantity or a decimal separator that is not usable.
 */
#include "../numbers.h"
#include "../calls.h"

namespace core {
namespace {

// "temperature", "massFlow", ... as the page names the quantities of kShownDecimals.
const std::pair<const char*, Shown> kQuantities[] = {
    {"temperature", Shown::Temperature},
    {"massFlow", Shown::MassFlow},
    {"flowLitres", Shown::FlowLitres},
    {"flowKilograms", Shown::FlowKilograms},
    {"temperatureDeviation", Shown::TemperatureDeviation},
    {"flowDeviation", Shown::FlowDeviation}};

// An unknown name is not an error: it is treated as a temperature, and so is a value that is not a
// string, since text() makes it empty and no entry matches.
Shown quantity(const Json& name) {
    for (const auto& [n, q] : kQuantities)
        if (text(name) == n)
            return q;
    return Shown::Temperature;
}

// The size test must come first, because indexing a constant JSON array past its end is undefined.
std::string point(const Json& a, size_t at) {
    return a.size() > at && a[at].is_string() ? text(a[at]) : ".";
}

} // namespace

std::vector<Call> numbersCalls() {
    return {
        {"parseNumber",
         [](const Json& a) {
             // Null keeps a refused text distinct from a parsed 0.
             const auto v = parseNumber(text(a.at(0)));
             return v ? Json(*v) : Json(nullptr);
         }},
        {"leadingNumber", [](const Json& a) { return Json(leadingNumber(text(a.at(0)))); }},
        {"shownNumber",
         [](const Json& a) { return Json(shownNumber(number(a.at(0)), point(a, 1))); }},
        {"quotedNumber", [](const Json& a) { return Json(quotedNumber(number(a.at(0)))); }},
        {"shownResult",
         [](const Json& a) {
             // Unlike the separator, the number of decimals has no default: leaving it out throws.
             return Json(shownResult(number(a.at(0)), a.at(1).get<int>(), point(a, 2)));
         }},
        {"shownDecimals",
         [](const Json&) {
             Json all = Json::object();
             for (const auto& [n, q] : kQuantities)
                 all[n] = shownDecimals(q);
             return all;
         }},
        {"shownQuantity",
         [](const Json& a) {
             return Json(shownQuantity(number(a.at(0)), quantity(a.at(1)), point(a, 2)));
         }},
    };
}

} // namespace core
