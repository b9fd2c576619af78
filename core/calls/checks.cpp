#include "core/checks.h"
#include "core/barometer.h"
#include "core/calls.h"
#include "core/flow.h"

#include "rangos.h"

namespace core {

WaterDensity& pageDensity() {
    static WaterDensity density;
    return density;
}

namespace {

std::string point(const Json& a, size_t at) {
    return a.size() > at && a[at].is_string() ? text(a[at]) : ".";
}

std::optional<double> numberOrNothing(const Json& value) {
    return value.is_number() ? std::optional<double>(value.get<double>()) : std::nullopt;
}

std::optional<TemperatureUnit> unitOrNothing(const Json& value) {
    return value.is_number_integer() ? unitOfCode(value.get<int>()) : std::nullopt;
}

// The tables as the page holds them between calls: {"T": 17 rows of 6, "L": 3 rows of 5},
// indexed from 1 as in their files.
Json toJson(const CorrectionTables& tables) {
    Json t = Json::array(), l = Json::array();
    for (const auto& row : tables.T)
        t.push_back(Json(std::vector<double>(std::begin(row), std::end(row))));
    for (const auto& row : tables.L)
        l.push_back(Json(std::vector<double>(std::begin(row), std::end(row))));
    return Json{{"T", t}, {"L", l}};
}

CorrectionTables tablesOf(const Json& value) {
    CorrectionTables tables;
    for (size_t r = 0; r < 17; ++r)
        for (size_t c = 0; c < 6; ++c)
            tables.T[r][c] = number(value.at("T").at(r).at(c));
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 5; ++c)
            tables.L[r][c] = number(value.at("L").at(r).at(c));
    return tables;
}

// The main window's boxes as the page gathers them: {"TextT1", "TextPress", "TextNivel",
// "TextTamb", "TextPamb"} their texts, "unit" the code of T1's unit (null when none is
// chosen), "rotameter" the reading taken (null before one is taken), "method" its code.
FormBoxes boxesOf(const Json& value) {
    FormBoxes boxes;
    boxes.t1 = text(value.value("TextT1", Json()));
    boxes.pressure = text(value.value("TextPress", Json()));
    boxes.level = text(value.value("TextNivel", Json()));
    boxes.tamb = text(value.value("TextTamb", Json()));
    boxes.pamb = text(value.value("TextPamb", Json()));
    boxes.unit = unitOrNothing(value.value("unit", Json()));
    boxes.rotameter = numberOrNothing(value.value("rotameter", Json()));
    boxes.method = value.value("method", Json()) == 1 ? Method::NewCorrelation : Method::Literature;
    return boxes;
}

Json toJson(const CoolingFlow& flow) {
    return Json{{"litresPerMinute", numberOrNull(flow.litresPerMinute)},
                {"kgPerSecond", flow.kgPerSecond ? numberOrNull(*flow.kgPerSecond) : Json()}};
}

CoolingFlow flowOf(const Json& value) {
    CoolingFlow flow;
    flow.litresPerMinute = number(value.at("litresPerMinute"));
    flow.kgPerSecond = numberOrNothing(value.value("kgPerSecond", Json()));
    return flow;
}

} // namespace

std::vector<Call> checksCalls() {
    return {
        // The ranges of the operating conditions, and of the ambient values the engine accepts.
        {"ranges",
         [](const Json&) {
             return Json{{"t1Min", RANGO_T1_MIN},
                         {"t1Max", RANGO_T1_MAX},
                         {"pressureMax", RANGO_PRESION_MAX},
                         {"levelMax", RANGO_NIVEL_MAX},
                         {"rotameterMin", RANGO_ROTAMETRO_MIN},
                         {"rotameterMax", RANGO_ROTAMETRO_MAX},
                         {"tambMin", RANGO_TAMB_MIN},
                         {"tambMax", RANGO_TAMB_MAX},
                         {"pambMin", RANGO_PAMB_MIN},
                         {"pambMax", RANGO_PAMB_MAX}};
         }},
        // The names of T1's units by their codes: {"1": "K", "2": "ºC", "3": "ºF"}.
        {"unitNames",
         [](const Json&) {
             Json names = Json::object();
             for (TemperatureUnit unit : kTemperatureUnits)
                 names[std::to_string(unitCode(unit))] = unitName(unit);
             return names;
         }},
        {"inletProblem",
         [](const Json& a) {
             const auto unit = a.size() > 1 ? unitOrNothing(a[1]) : std::nullopt;
             return Json(inletProblem(number(a.at(0)), unit.value_or(TemperatureUnit::Celsius),
                                      point(a, 2)));
         }},
        {"pressureProblem", [](const Json& a) { return Json(pressureProblem(number(a.at(0)))); }},
        {"levelProblem", [](const Json& a) { return Json(levelProblem(number(a.at(0)))); }},
        {"rotameterProblem", [](const Json& a) { return Json(rotameterProblem(number(a.at(0)))); }},
        {"inputProblem",
         [](const Json& a) { return Json(inputProblem(runInput(a.at(0)), point(a, 1))); }},
        {"missingDataProblem",
         [](const Json& a) {
             return Json(
                 missingDataProblem(a.at(0).get<bool>(), a.at(1).get<bool>(), a.at(2).get<bool>()));
         }},
        {"numberProblem",
         [](const Json& a) { return Json(numberProblem(text(a.at(0)), text(a.at(1)))); }},
        {"rotameterTextProblem",
         [](const Json& a) { return Json(rotameterTextProblem(text(a.at(0)))); }},
        // "CALCULAR!!!!": {"message", "correctionRefused"} for the first problem, else
        // {"input", "corrected"} with the eight values of PASS.txt and the corrected reading.
        {"checkRun",
         [](const Json& a) {
             const FormCheck checked = checkForm(boxesOf(a.at(0)), tablesOf(a.at(1)), point(a, 2));
             if (!checked.problem.empty())
                 return Json{{"message", checked.problem},
                             {"correctionRefused", checked.correctionRefused}};
             return Json{{"input", toJson(checked.input)},
                         {"corrected", numberOrNull(checked.input.pamb)}};
         }},
        // "Corregir!!!": {"message"} (the corrected box is emptied), else {"value", "tamb"}.
        {"correction",
         [](const Json& a) {
             const Json& boxes = a.at(0);
             const Correction c =
                 correction(text(boxes.value("TextTamb", Json())),
                            text(boxes.value("TextPamb", Json())), tablesOf(a.at(1)), point(a, 2));
             if (!c.problem.empty())
                 return Json{{"message", c.problem}};
             return Json{{"value", numberOrNull(c.corrected)}, {"tamb", numberOrNull(c.tamb)}};
         }},
        // The texts of temperatura.txt and latitud.txt (null for one that could not be read):
        // the tables, or {"message"} why not.
        {"loadTables",
         [](const Json& a) {
             auto fileText = [&](size_t at) {
                 return a.size() > at && a[at].is_string() ? std::optional(text(a[at]))
                                                           : std::nullopt;
             };
             CorrectionTables tables;
             const std::string problem = readCorrectionTables(fileText(0), fileText(1), &tables);
             return problem.empty() ? toJson(tables) : Json{{"message", problem}};
         }},
        {"correctedPressure",
         [](const Json& a) {
             const auto v = correctedPressure(tablesOf(a.at(0)), number(a.at(1)), number(a.at(2)));
             return v ? numberOrNull(*v) : Json();
         }},
        {"correctionProblem",
         [](const Json& a) {
             return Json(correctionProblem(number(a.at(0)), number(a.at(1)), point(a, 2)));
         }},
        {"correctionRangeMessage", [](const Json&) { return Json(correctionRangeMessage()); }},
        // The text of bd.txt, kept for the flows that follow: "" or why it is not valid.
        {"loadDensity",
         [](const Json& a) {
             return Json(pageDensity().read(
                 a.at(0).is_string() ? std::optional(text(a.at(0))) : std::nullopt, "bd.txt"));
         }},
        {"densityAt",
         [](const Json& a) {
             const auto v = pageDensity().at(number(a.at(0)));
             return v ? numberOrNull(*v) : Json();
         }},
        {"rotameterFlow",
         [](const Json& a) { return numberOrNull(rotameterFlow(number(a.at(0)))); }},
        {"litresPerMinute",
         [](const Json& a) { return numberOrNull(litresPerMinute(number(a.at(0)))); }},
        // {"litresPerMinute", "kgPerSecond"}, the latter null when unknown.
        {"coolingFlow",
         [](const Json& a) { return toJson(coolingFlow(runInput(a.at(0)), pageDensity())); }},
        {"flowShown", [](const Json& a) { return numberOrNull(flowShown(number(a.at(0)))); }},
        {"flowLine",
         [](const Json& a) {
             return Json(flowLine(flowOf(a.at(0)), point(a, 1),
                                  a.size() > 2 && a[2].is_string() ? text(a[2]) : ", "));
         }},
        // The flow beside the rotameter: the reading, T1's unit code (null when none is
        // chosen), T1's box's text; {"text", "tooltip"}.
        {"flowNote",
         [](const Json& a) {
             const FlowNote note = flowNote(number(a.at(0)), unitOrNothing(a.at(1)), text(a.at(2)),
                                            pageDensity(), point(a, 3));
             return Json{{"text", note.text}, {"tooltip", note.tooltip}};
         }},
    };
}

} // namespace core
