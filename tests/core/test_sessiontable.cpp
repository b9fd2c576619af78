// The session's table: its cells as the window, the CSV file and the report give them, the
// rounding of the deviations, when a run repeats the last one, and the report's paragraph on
// the model.
#include "core/sessiontable.h"
#include "corefiles.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using coretest::called;
using coretest::fileText;

// bd.txt as the page loads it: the table the page's calls read.
class SessionTable : public ::testing::Test {
protected:
    // Runs once, before gtest builds the first fixture object. An empty answer from loadDensity
    // counts as success, and any other text is shown as the reason of the failure.
    static void SetUpTestSuite() {
        ASSERT_EQ(called("loadDensity", {fileText(TERVAL_SOURCE_DIR "/data/bd.txt")}), "");
    }
    // Bound anew for each test as its fixture object is built, which comes after SetUpTestSuite,
    // so the load has already been tried by then.
    const core::WaterDensity& density = core::pageDensity();
};

// 25 ºC, reading 12: 52.193606 L/min, 0.8673214 kg/s (see test_flow.cpp).
core::SessionRow someRow() {
    // The cell and CSV tests spell out this row's values, so a change here has to be carried into
    // their expected strings. The solution is left unset, and both tests expect it to read
    // "iterativa".
    core::SessionRow row;
    row.time = "2026-05-04T10:15:30+02:00";
    // Filled by position: T1, ambient temperature, corrected pressure in mmHg, operating pressure
    // in psig, level in cm, rotameter reading, method, unit of T1. Two numbers swapped would still
    // compile.
    row.input = {
        25, 25, 697, 10, 73, 12, core::Method::NewCorrelation, core::TemperatureUnit::Celsius};
    // Indices 0 to 4 are T2 to T6 in ºC, 5 is Mevap and 6 is Mcond in kg/s. T4 (101.5) lies above
    // T3 (96.85), hence the "no" expected in this row's T4 column.
    row.simulated = {31.25, 96.85, 101.5, 96.85, 29.75, 0.0123456, 0.0021234};
    // Only T2 and Mevap get a measured value, so the other five quantities must give empty
    // measured and deviation cells. A temperature deviates by a difference, 31.25 - 30.5; a flow
    // by a share of the measured value, (0.0123456 - 0.011) / 0.011.
    row.measured[0] = 30.5;  // ΔT2 = 0.75 K
    row.measured[5] = 0.011; // ΔMevap = 12.2327... %
    // The semicolon is the separator of one CSV dialect and the quotes have to be doubled inside a
    // quoted cell, so this note puts both rules to work.
    row.note = "dos; \"tres\"";
    return row;
}

// 0.125 and 12.25 are exact in binary, so they are true ties: rounding halves to even would give
// 0.12 and 12.2 and fail here. 1.005 is stored slightly under its decimal value and therefore goes
// down to 1.0.
TEST(SessionRules, deviationsRoundedHalvesAwayFromZero) {
    const struct {
        const char* why;
        // Same index as in SessionRow::simulated; it picks the step of the rounding, 0.01 for a
        // temperature and 0.1 for a flow.
        int quantity;
        double deviation, rounded;
    } cases[] = {
        {"a temperature to 0.01 K, a half up", 0, 0.125, 0.13},
        {"a negative half away from zero", 3, -0.125, -0.13},
        {"a flow to 0.1 %", 5, 12.25, 12.3},
        {"a negative flow half", 6, -12.25, -12.3},
        {"1.005 is below the half in binary", 0, 1.005, 1.0},
        {"a flow's deviation is not rounded as a temperature's", 6, 4.76, 4.8},
    };
    // Compared without tolerance: the result must be the very double that the decimal literal
    // gives, not one a last bit away.
    for (const auto& c : cases)
        EXPECT_EQ(core::roundedDeviation(c.quantity, c.deviation), c.rounded) << c.why;
    // The same rules through the page's calls. 4 (T6) and 5 (Mevap) are the two sides of the
    // border between temperatures and flows.
    EXPECT_EQ(called("roundedDeviation", {0, 0.125}), 0.13);
    EXPECT_TRUE(called("isFlow", {5}));
    EXPECT_FALSE(called("isFlow", {4}));
}

// Both ends of the window count: 0 s and 5 s repeat the run, 6 s and -1 s do not. Times are
// compared as instants, so 08:15:34Z is 10:15:34+02:00, 4 s after the last run. A time that cannot
// be read never makes a repeat.
TEST(SessionRules, aRunRepeatsTheLastWithinFiveSeconds) {
    const core::RunInput last = someRow().input;
    core::RunInput other = last;
    other.method = core::Method::Literature;
    core::RunInput unseen = last;
    unseen.t1 += 1e-15; // lost in PASS.txt's 15 digits
    const std::string at = "2026-05-04T10:15:30+02:00";
    const struct {
        const char* why;
        std::string time;
        core::RunInput input;
        bool repeats;
    } cases[] = {
        {"the same inputs at once", at, last, true},
        {"5 s after: still the same press", "2026-05-04T10:15:35+02:00", last, true},
        {"6 s after: a run of its own", "2026-05-04T10:15:36+02:00", last, false},
        {"the clock set back", "2026-05-04T10:15:29+02:00", last, false},
        {"4 s after, at another offset", "2026-05-04T08:15:34Z", last, true},
        {"across midnight and a month", "2026-05-01T00:00:02+02:00", last, false},
        {"another method", at, other, false},
        {"inputs PASS.txt writes alike", at, unseen, true},
        {"a time that is not one", "ayer", last, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::repeatsRun(at, last, c.time, c.input), c.repeats) << c.why;
        // The page hands its inputs over as JSON, so the answer must also survive toJson and the
        // reading back.
        EXPECT_EQ(called("repeatsRun", {at, core::toJson(last), c.time, core::toJson(c.input)}),
                  c.repeats)
            << c.why;
    }
    // 23:59:59 at -01:00 is 00:59:59Z on 1 May, 4 s before 01:00:03Z. Comparing the written dates
    // or hours would miss it.
    EXPECT_TRUE(core::repeatsRun("2026-04-30T23:59:59-01:00", last, "2026-05-01T01:00:03Z", last))
        << "4 s later across a day, a month and two offsets";
}

TEST_F(SessionTable, cellsAsTheWindowShowsThem) {
    const core::SessionRow row = someRow();
    // cellText takes the number format from its caller; the separator is passed to it a second
    // time, next to the function, and the two must agree.
    const auto number = [](double v) { return core::shownNumber(v, ","); };
    const auto cell = [&](int column, bool timeOnly = false) {
        return core::cellText(row, column, number, ",", density, timeOnly);
    };
    using core::SessionCell;
    EXPECT_EQ(cell(core::TimeColumn), "2026-05-04 10:15:30") << "at the offset it was taken at";
    EXPECT_EQ(cell(core::TimeColumn, true), "10:15:30");
    EXPECT_EQ(cell(core::UnitColumn), "ºC");
    EXPECT_EQ(cell(core::PambColumn), "697");
    // The reading of 12 gives 52.193606 L/min and 0.8673214 kg/s, cut to one and three decimals.
    EXPECT_EQ(cell(core::FlowLitresColumn), "52,2");
    EXPECT_EQ(cell(core::FlowKgColumn), "0,867");
    EXPECT_EQ(cell(core::MethodColumn), "Nueva correlación");
    // Simulated temperatures are padded to two decimals and flows to seven, while a measured value
    // keeps the digits it needs: 101,50 against 30,5.
    EXPECT_EQ(cell(core::quantityColumn(2, SessionCell::Simulated)), "101,50");
    EXPECT_EQ(cell(core::quantityColumn(6, SessionCell::Simulated)), "0,0021234");
    EXPECT_EQ(cell(core::quantityColumn(0, SessionCell::Measured)), "30,5");
    EXPECT_EQ(cell(core::quantityColumn(0, SessionCell::Deviation)), "0,75");
    EXPECT_EQ(cell(core::quantityColumn(5, SessionCell::Deviation)), "12,2");
    EXPECT_EQ(cell(core::quantityColumn(1, SessionCell::Deviation)), "") << "nothing measured";
    EXPECT_EQ(cell(core::SolutionColumn), "iterativa");
    EXPECT_EQ(cell(core::T4MarkColumn), "no");
    core::SessionRow marked = row;
    // T4 is made equal to T3, the condition for the mark; only the copy changes, so the row used
    // above keeps its "no".
    marked.simulated[2] = marked.simulated[1];
    EXPECT_EQ(core::cellText(marked, core::T4MarkColumn, number, ",", density), "sí");
    // Without a density table the flow in kg/s is not shown.
    EXPECT_EQ(core::cellText(row, core::FlowKgColumn, number, ",", core::WaterDensity()), "");
}

// The whole document in both dialects: the header, the row, the group on it, and the quoting
// (a cell with a quote is quoted in both).
TEST_F(SessionTable, csvInBothDialects) {
    core::Session session;
    session.rows.push_back(someRow());
    session.group = {"Grupo 3", {"Ana Pérez", "Luis Gil"}, {}};
    // Each { stands for the separator, so that one text serves both dialects. No title may contain
    // a { of its own.
    const std::string header =
        "Hora{T1{Unidad de T1{Tamb (ºC){Pamb corregida (mmHg){Presión (psig){Nivel (cm){"
        "Rotámetro{Caudal (L/min){Caudal (kg/s){Método{T2 simulado (ºC){T2 medido (ºC){ΔT2 "
        "(K){T3 simulado (ºC){T3 medido (ºC){ΔT3 (K){T4 simulado (ºC){T4 medido (ºC){ΔT4 "
        "(K){T5 simulado (ºC){T5 medido (ºC){ΔT5 (K){T6 simulado (ºC){T6 medido (ºC){ΔT6 "
        "(K){Mevap simulado (kg/s){Mevap medido (kg/s){ΔMevap (%){Mcond simulado (kg/s){Mcond "
        "medido (kg/s){ΔMcond (%){Nota{Solución del condensador{T4 sin sobrecalentamiento (sí: "
        "T4 = T3){Grupo{Alumnos\r\n";
    // The separator follows the decimal mark: a semicolon beside decimal commas, a comma beside
    // decimal points. The students' cell, joined with ", ", therefore needs quotes only in the
    // second dialect.
    const struct {
        core::CsvDialect dialect;
        std::string separator, row;
    } cases[] = {
        {core::CsvDialect::Comma, ";",
         "2026-05-04 10:15:30;25;ºC;25;697;10;73;12;52,2;0,867;Nueva correlación;31,25;30,5;"
         "0,75;96,85;;;101,50;;;96,85;;;29,75;;;0,0123456;0,011;12,2;0,0021234;;;\"dos; "
         "\"\"tres\"\"\";iterativa;no;Grupo 3;Ana Pérez, Luis Gil\r\n"},
        {core::CsvDialect::Point, ",",
         "2026-05-04 10:15:30,25,ºC,25,697,10,73,12,52.2,0.867,Nueva correlación,31.25,30.5,"
         "0.75,96.85,,,101.50,,,96.85,,,29.75,,,0.0123456,0.011,12.2,0.0021234,,,\"dos; "
         "\"\"tres\"\"\",iterativa,no,Grupo 3,\"Ana Pérez, Luis Gil\"\r\n"},
    };
    for (const auto& c : cases) {
        std::string head = header;
        // Ends when no { is left, as neither separator brings in a new one.
        for (size_t at; (at = head.find('{')) != std::string::npos;)
            head.replace(at, 1, c.separator);
        // The document is compared byte by byte, from the UTF-8 byte order mark, which tells
        // spreadsheets how to read the accents, to the last CRLF.
        EXPECT_EQ(core::sessionCsv(session, c.dialect, density), "\xEF\xBB\xBF" + head + c.row)
            << c.separator;
    }
}

TEST(SessionReport, modelParagraphNamesTheMethodsAndTheDirectRuns) {
    core::SessionRow fresh = someRow(), literature = someRow(), direct = someRow();
    literature.input.method = core::Method::Literature;
    // This text alone turns the run into one solved directly; its inputs are those of the fresh
    // row.
    direct.solution = "directa";
    // Begins with a space because it follows the full stop of the sentence on the methods. Each
    // case adds the runs it should name, counted from 1.
    const std::string directly = " Donde las iteraciones no dan respuesta, el simulador "
                                 "resuelve directamente las ecuaciones del condensador: así se "
                                 "resolvió en ";
    const struct {
        const char* why;
        std::vector<core::SessionRow> rows;
        std::string ending;
    } cases[] = {
        {"the new correlation only", {fresh}, "se calculó con la nueva correlación."},
        {"the literature only",
         {literature, literature},
         "se calculó con las ecuaciones bibliográficas."},
        {"both, by their runs",
         {fresh, literature, fresh},
         "se calculó con la nueva correlación en las ejecuciones 1 y 3 y con las ecuaciones "
         "bibliográficas en la ejecución 2."},
        {"one run solved directly",
         {fresh, direct},
         "se calculó con la nueva correlación." + directly + "la ejecución 2."},
        {"every run solved directly",
         {direct, direct},
         "se calculó con la nueva correlación." + directly + "todas las ejecuciones."},
        {"a single run solved directly is named",
         {direct},
         "se calculó con la nueva correlación." + directly + "la ejecución 1."},
    };
    for (const auto& c : cases) {
        const std::string text = core::modelParagraph(c.rows, core::ReportFace::Desktop);
        // Without this stop a shorter text would wrap the unsigned subtraction below and make
        // substr throw.
        ASSERT_GE(text.size(), c.ending.size()) << c.why;
        // Only the end is compared, which also proves that no further sentence follows, such as
        // the direct one in the cases without direct runs.
        EXPECT_EQ(text.substr(text.size() - c.ending.size()), c.ending) << c.why;
        EXPECT_NE(text.find("(véase el manual del simulador, Ayuda > Manual del simulador"),
                  std::string::npos)
            << c.why;
    }
    // The page's report names the data's README and says nothing of the condenser.
    const std::string page = core::modelParagraph({direct}, core::ReportFace::Page);
    // The run is the one solved directly, so the missing sentence is due to the page's face of the
    // report and not to the data.
    EXPECT_NE(page.find("(véase data/README.md). El evaporador se calculó con la nueva "
                        "correlación."),
              std::string::npos);
    EXPECT_EQ(page.find("directamente"), std::string::npos);
}

} // namespace
