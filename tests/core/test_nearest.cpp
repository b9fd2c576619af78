// The search around a refused run: the values it tries, with as many runs at once as a face
// has engines, against a model given as a rule on the inputs; what the values tried tell of
// each side of the run's own value. (The sentence and the scales are checked against the table
// both faces read, tests/shared/casos.json.)
#include "called.h"
#include "core/nearest.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>

namespace {

using core::NearbySearch;
using core::Side;
using core::SideFinding;
using core::StudyVariable;
using core::Told;

core::RunInput refusedRun() {
    core::RunInput base;
    base.t1 = 45;
    base.pamb = 695.3856;
    base.pressure = 5;
    base.rotameter = 27;
    return base;
}

// The search run to its end with `parallel` engines, the earliest run given ending first;
// `tells` says what each run tells.
NearbySearch searched(const core::RunInput& base, int parallel,
                      const std::function<Told(const core::RunInput&)>& tells) {
    NearbySearch search(base);
    std::deque<std::pair<size_t, core::RunInput>> running;
    size_t given = 0;
    const auto start = [&](int count) {
        for (const core::RunInput& input : search.next(count))
            running.emplace_back(given++, input);
    };
    start(parallel);
    while (!running.empty()) {
        const auto [index, input] = running.front();
        running.pop_front();
        if (search.pointEnded(index, tells(input)))
            start(parallel - search.inFlight);
    }
    search.finish();
    return search;
}

// Only the values nearest to the run's own are run: on each side, from the run's own outwards
// with none left out, and beyond the nearest answer no more than the engines already at work.
TEST(Nearest, outwardsFromTheRunsOwnValues) {
    const core::RunInput base = refusedRun();
    // T1 answers at 44.1 and from 46.5 up, the readings 25 and 29, the pressure from 9.5.
    const auto tells = [&](const core::RunInput& in) {
        return in.t1 == 44.1 || in.t1 >= 46.5 || in.rotameter == 25 || in.rotameter == 29 ||
                       in.pressure >= 9.5
                   ? Told::Answered
                   : Told::Refused;
    };
    const std::map<StudyVariable, std::pair<std::optional<double>, double>> wanted = {
        {StudyVariable::Inlet, {44.1, 46.5}},
        {StudyVariable::Rotameter, {25, 29}},
        {StudyVariable::Pressure, {std::nullopt, 9.5}}};
    for (int parallel : {1, 3, 8}) {
        const NearbySearch search = searched(base, parallel, tells);
        EXPECT_EQ(search.inFlight, 0);
        ASSERT_EQ(search.found.size(), 3u);
        for (const core::Nearby& n : search.found) {
            EXPECT_TRUE(n.scan.complete);
            const std::vector<double> scale = core::scaleValues(n.variable, base.unit);
            const double own = core::variedValue(base, n.variable);
            for (Side side : {Side::Below, Side::Above}) {
                const SideFinding finding = core::sideFinding(base, n, side);
                const auto& [below, above] = wanted.at(n.variable);
                EXPECT_EQ(finding.value, side == Side::Below ? below : std::optional(above));
                std::vector<double> values, tried;
                for (double v : scale)
                    if (side == Side::Below ? v < own : v > own)
                        values.push_back(v);
                if (side == Side::Below)
                    std::reverse(values.begin(), values.end());
                for (double v : n.scan.values)
                    if (side == Side::Below ? v < own : v > own)
                        tried.push_back(v);
                EXPECT_EQ(std::set<double>(tried.begin(), tried.end()),
                          std::set<double>(values.begin(), values.begin() + tried.size()));
                const size_t needed =
                    finding.kind == SideFinding::Kind::Answers
                        ? size_t(std::find(values.begin(), values.end(), *finding.value) -
                                 values.begin()) +
                              1
                        : values.size();
                EXPECT_TRUE(tried.size() >= needed && tried.size() < needed + size_t(parallel))
                    << tried.size() << " tried, " << needed << " needed, " << parallel
                    << " at once";
            }
        }
    }
}

// The runs given first go to the sides that have had the fewest, in the order of the inputs:
// T1, the rotameter reading, the pressure, below before above.
TEST(Nearest, sidesTakeTurns) {
    NearbySearch search(refusedRun());
    const std::vector<core::RunInput> first = search.next(7);
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[0].t1, 44.9);
    EXPECT_EQ(first[1].t1, 45.1);
    EXPECT_EQ(first[2].rotameter, 26);
    EXPECT_EQ(first[3].rotameter, 28);
    EXPECT_EQ(first[4].pressure, 4.5);
    EXPECT_EQ(first[5].pressure, 5.5);
    EXPECT_EQ(first[6].t1, 44.8);
    EXPECT_EQ(search.inFlight, 7);
    // Each changes one input only.
    EXPECT_EQ(first[2].t1, 45);
    EXPECT_EQ(first[4].rotameter, 27);
}

// A run that tells nothing is not counted and gets no successor: its side stays cut short
// there, whatever answers beyond, and the sentence says how far the search got.
TEST(Nearest, aRunThatToldNothingStopsItsSide) {
    core::RunInput base = refusedRun();
    base.rotameter = 30;
    const NearbySearch search = searched(base, 4, [](const core::RunInput& in) {
        return in.rotameter == 20   ? Told::Unknown
               : in.rotameter <= 16 ? Told::Answered
                                    : Told::Refused;
    });
    const core::Nearby& rotameter = search.found[1];
    ASSERT_EQ(rotameter.variable, StudyVariable::Rotameter);
    EXPECT_FALSE(rotameter.scan.complete);
    const SideFinding below = core::sideFinding(base, rotameter, Side::Below);
    EXPECT_EQ(below.kind, SideFinding::Kind::CutShort);
    EXPECT_EQ(below.value, 21.0);
    EXPECT_EQ(core::sideFinding(base, rotameter, Side::Above).kind, SideFinding::Kind::NoValues);
    EXPECT_EQ(search.text(","),
              "Cambiando solo T1 o la presión, el modelo no responde en ningún valor de su "
              "escala. Cambiando solo la lectura del rotámetro, el modelo no responde de 21 a 30; "
              "la búsqueda se cortó por falta de tiempo antes de probar el resto de su escala.");
}

// What the values tried tell of a side: a value off the scale is not counted, a gap before
// the first answer leaves the side cut short.
TEST(Nearest, sideFindings) {
    const core::RunInput base = refusedRun(); // T1 45 ºC
    struct Case {
        const char* why;
        std::vector<double> values;
        std::vector<bool> answered;
        SideFinding::Kind kind;
        std::optional<double> value;
    } const cases[] = {
        {"nothing tried", {}, {}, SideFinding::Kind::CutShort, std::nullopt},
        {"the next one answers", {44.9}, {true}, SideFinding::Kind::Answers, 44.9},
        {"refused up to a gap, an answer beyond it",
         {44.7, 44.9},
         {true, false},
         SideFinding::Kind::CutShort,
         44.9},
        {"refused up to the nearest answer",
         {44.7, 44.8, 44.9},
         {true, false, false},
         SideFinding::Kind::Answers,
         44.7},
        {"a value off the scale is not the one next to it",
         {44.85, 44.9},
         {true, false},
         SideFinding::Kind::CutShort,
         44.9},
        {"within a thousandth of the resolution it is",
         {44.80004, 44.9},
         {true, false},
         SideFinding::Kind::Answers,
         44.8},
    };
    for (const Case& c : cases) {
        core::Nearby n{StudyVariable::Inlet, {}};
        n.scan.values = c.values;
        n.scan.answered = c.answered;
        const SideFinding f = core::sideFinding(base, n, Side::Below);
        EXPECT_EQ(f.kind, c.kind) << c.why;
        EXPECT_EQ(f.value, c.value) << c.why;
    }
    // The lowest reading has no value below it; the whole side tried without an answer.
    core::RunInput lowest = base;
    lowest.rotameter = 3;
    core::Nearby rotameter{StudyVariable::Rotameter, {}};
    EXPECT_EQ(core::sideFinding(lowest, rotameter, Side::Below).kind, SideFinding::Kind::NoValues);
    for (int r = 4; r <= 30; ++r) {
        rotameter.scan.values.push_back(r);
        rotameter.scan.answered.push_back(false);
    }
    const SideFinding above = core::sideFinding(lowest, rotameter, Side::Above);
    EXPECT_EQ(above.kind, SideFinding::Kind::NoneAnswers);
    EXPECT_FALSE(above.value);
}

TEST(Nearest, timeBound) {
    EXPECT_EQ(NearbySearch(refusedRun()).timeLimitMs(), 2000);
    EXPECT_EQ(NearbySearch(refusedRun(), -5).timeLimitMs(), 1);
}

// The page runs the same search by name, carrying it from one call to the next: the same runs
// in the same order, the same findings and sentence.
TEST(NearestCalls, theSameRunsAsTheDesktop) {
    const core::RunInput base = refusedRun();
    const auto answers = [](const core::Json& in) {
        return in["t1"] == 44.1 || in["rotameter"] == 25 || in["pressure"] >= 9.5;
    };
    const int parallel = 3;
    core::Json search = called("nearbyStart", {core::toJson(base), nullptr, parallel});
    EXPECT_EQ(search["timeLimitMs"], 2000);
    const core::Json id = search["search"];
    std::deque<std::pair<size_t, core::Json>> running;
    std::vector<core::Json> given;
    const auto take = [&] {
        for (const core::Json& input : search["inputs"]) {
            running.emplace_back(given.size(), input);
            given.push_back(input);
        }
    };
    take();
    while (!running.empty()) {
        const auto [index, input] = running.front();
        running.pop_front();
        const core::Json point = {{"input", input},
                                  {"finished", true},
                                  {"outcome", {{"outcome", answers(input) ? "ok" : "failed"}}}};
        search = called("nearbyPointEnded", {id, index, point, parallel});
        take();
    }
    const core::Json found = called("nearbyFinish", core::Json::array({id}));
    // Once finished, the search is forgotten.
    EXPECT_EQ(called("nearbyFinish", core::Json::array({id})), core::Json::array());
    EXPECT_EQ(called("nearbyPointEnded", {id, 0, {{"finished", true}}, parallel})["inputs"],
              core::Json::array());
    const NearbySearch direct = searched(base, parallel, [&](const core::RunInput& in) {
        return answers(core::toJson(in)) ? Told::Answered : Told::Refused;
    });
    ASSERT_EQ(given.size(), direct.points.size());
    for (size_t i = 0; i < given.size(); ++i) {
        const NearbySearch::Point& p = direct.points[i];
        core::RunInput expected = base;
        core::setVariedValue(expected, direct.found[direct.fronts[p.front].input].variable,
                             p.value);
        EXPECT_EQ(given[i], core::toJson(expected)) << i;
    }
    EXPECT_EQ(called("nearbyText", {core::toJson(base), found, ","}), direct.text(","));
    EXPECT_EQ(found[0]["variable"], "t1");
    EXPECT_EQ(found[0]["scan"]["complete"], true);
    EXPECT_EQ(called("sideFinding", {core::toJson(base), found[0], "below"}),
              (core::Json{{"kind", "answers"}, {"value", 44.1}}));
    EXPECT_EQ(called("sideFinding", {core::toJson(base), found[2], "below"}),
              (core::Json{{"kind", "noneAnswers"}, {"value", nullptr}}));
    EXPECT_EQ(called("conditionsNearby", core::Json::array()),
              (core::Json{"t1", "rotametro", "presion"}));
    EXPECT_EQ(called("scaleValues", {"presion", 2}).size(), 422u);
}

} // namespace
