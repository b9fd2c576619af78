// The cooling-water flow a rotameter reading stands for, against hand computations from the
// calibration (gpm = reading × 1.171 − 0.2806; 0.00379 m³ a gallon) and the density rows of
// bd.txt (24 ºC 997.2994, 26 ºC 996.7872, 60 ºC 983.2106, 62 ºC 982.1701 kg/m³); and how the
// numbers of a data table are read.
#include "core/flow.h"
#include "core/tablefile.h"
#include "corefiles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

using core::Json;
using coretest::called;
using coretest::fileText;

// Checks the way from a rotameter reading to volume and mass flow, then to the line, note and plot
// axis that show them, and last the reading of table numbers. Most flow results are asked for
// twice, directly and by name through called(), and the two must agree. The direct calls take the
// density table as an argument, while the calls by name use one loaded earlier. Hand-computed
// values are compared here with a relative tolerance of 2e-6, so an expected 0 would match only
// exactly, and a NaN never matches.
bool near(double a, double b) {
    return std::fabs(a - b) <= 2e-6 * std::fabs(b);
}

// The table is read once for the whole suite and then shared, so tests must not read another text
// into it; badDensityTables uses tables of its own for that reason.
class Flow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string bd = fileText(TERVAL_SOURCE_DIR "/data/bd.txt");
        ASSERT_EQ(density.read(bd, "bd.txt"), "");
        // Calls by name pass no table, so the mass flows they return in the tests below rest on
        // this load.
        ASSERT_EQ(called("loadDensity", {bd}), "");
    }
    static core::WaterDensity density;
};
core::WaterDensity Flow::density;

// Mass flow is litres per minute / 60000 × density: 52.193606 / 60000 × 997.0433 = 0.8673214 kg/s.
// The ºF and K rows repeat a Celsius one, (77 − 32) / 1.8 = 25 and 334.15 − 273.15 = 61, so a
// density looked up before converting T1 would fail them.
TEST_F(Flow, handComputed) {
    struct Case {
        const char* why;
        double t1;
        core::TemperatureUnit unit;
        double reading, litres, kg;
    };
    const Case cases[] = {
        // 13.7714 gpm, 52.193606 L/min; 997.0433 kg/m³ halfway between 24 and 26 ºC.
        {"25 ºC, 12", 25, core::TemperatureUnit::Celsius, 12, 52.193606, 0.8673214},
        {"77 ºF, 12", 77, core::TemperatureUnit::Fahrenheit, 12, 52.193606, 0.8673214},
        // 34.8494 gpm, 132.079226 L/min; 982.69035 kg/m³ halfway between 60 and 62 ºC.
        {"61 ºC, 30", 61, core::TemperatureUnit::Celsius, 30, 132.079226, 2.1632163},
        {"334.15 K, 30", 334.15, core::TemperatureUnit::Kelvin, 30, 132.079226, 2.1632163},
    };
    for (const Case& c : cases) {
        core::RunInput input;
        input.t1 = c.t1;
        input.unit = c.unit;
        input.rotameter = c.reading;
        const core::CoolingFlow flow = core::coolingFlow(input, density);
        EXPECT_TRUE(near(flow.litresPerMinute, c.litres)) << c.why << ": " << flow.litresPerMinute;
        // Stops the test here if there is no mass flow, because the lines below dereference the
        // optional.
        ASSERT_TRUE(flow.kgPerSecond) << c.why;
        EXPECT_TRUE(near(*flow.kgPerSecond, c.kg)) << c.why << ": " << *flow.kgPerSecond;
        const Json page = called("coolingFlow", Json::array({core::toJson(input)}));
        // Compared exactly, without near(): the call by name has to give the very same double as
        // the direct one.
        EXPECT_EQ(page["litresPerMinute"], flow.litresPerMinute) << c.why;
        EXPECT_EQ(page["kgPerSecond"], *flow.kgPerSecond) << c.why;
    }
}

// Without a T1 the checks accept, or without the table, only the volume flow is known.
TEST_F(Flow, massFlowNeedsTheDensity) {
    // The reading is left as RunInput sets it. The 52.193606 L/min expected below is the flow at
    // reading 12, so a change of that default breaks this test.
    core::RunInput input;
    // The mass flow is missing because T1 is refused, not because the table ends: at() also
    // answers outside its rows, as badDensityTables shows.
    input.t1 = 10;
    EXPECT_FALSE(core::coolingFlow(input, density).kgPerSecond);
    EXPECT_EQ(called("coolingFlow", Json::array({core::toJson(input)}))["kgPerSecond"], nullptr);
    input.t1 = 25;
    const core::WaterDensity none;
    EXPECT_FALSE(core::coolingFlow(input, none).kgPerSecond);
    EXPECT_TRUE(near(core::coolingFlow(input, none).litresPerMinute, 52.193606));
    EXPECT_FALSE(none.at(25));
}

TEST_F(Flow, badDensityTables) {
    // A row takes six fields, temperature and density first. The cases show that the other four
    // must be present but need not be numbers, that one row is too few, and that a repeated
    // temperature is refused.
    const std::string row = "24 997.2994 1 2 3 4\n";
    struct Case {
        const char* why;
        std::optional<std::string> text;
        const char* error;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "No se pudo abrir la tabla de propiedades del agua bd.txt."},
        {"one row", row, "La tabla de propiedades del agua bd.txt no es válida."},
        {"a row cut short", row + "26 996.7872 1 2 3\n",
         "La tabla de propiedades del agua bd.txt no es válida."},
        {"temperatures not rising", row + row,
         "La tabla de propiedades del agua bd.txt no es válida."},
        {"a density that is not a number", row + "26 x 1 2 3 4\n",
         "La tabla de propiedades del agua bd.txt no es válida."},
        {"two rows", row + "26 996.7872 x x x x\n", ""},
    };
    for (const Case& c : cases) {
        core::WaterDensity d;
        EXPECT_EQ(d.read(c.text, "bd.txt"), c.error) << c.why;
        // An empty message means success: *c.error is then the closing null character, and the
        // table must be loaded.
        EXPECT_EQ(d.isLoaded(), !*c.error) << c.why;
    }
    // Read again from a wrong text, a table is not kept.
    core::WaterDensity d;
    // The slope from 24 to 26 ºC is (996.7872 − 997.2994) / 2 = −0.2561 a degree, so 28 ºC gives
    // 996.7872 − 0.5122 = 996.2750.
    ASSERT_EQ(d.read(row + "26 996.7872 1 2 3 4\n", "bd.txt"), "");
    // Outside the table, the two rows at its end go on in a straight line.
    EXPECT_TRUE(near(*d.at(28), 996.2750));
    // The failed read also drops the two good rows, so 25 ºC, which lay between them, no longer
    // has a density.
    EXPECT_NE(d.read(row, "bd.txt"), "");
    EXPECT_FALSE(d.at(25));
}

// flowLine takes the decimal mark and then the text that joins the two flows; by default a point
// and a comma with a space. When there is no mass flow the joining text goes too. flowShown
// returns a number, not text, rounded to four significant digits.
TEST_F(Flow, shownFlows) {
    core::CoolingFlow flow{52.193606, 0.8673214};
    EXPECT_EQ(core::flowLine(flow), "52.2 L/min, 0.867 kg/s");
    EXPECT_EQ(core::flowLine(flow, ",", " · "), "52,2 L/min · 0,867 kg/s");
    EXPECT_EQ(
        called("flowLine", {Json{{"litresPerMinute", 52.193606}, {"kgPerSecond", nullptr}}, ","}),
        "52,2 L/min");
    struct Case {
        const char* why;
        double value, shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"four significant digits", 695.3856, 695.4},
        {"below one", 0.86732, 0.8673},
        {"negative", -52.1863, -52.19},
        {"zero as it is", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(core::flowShown(c.value), c.shown) << c.why;
        EXPECT_DOUBLE_EQ(called("flowShown", {c.value}).get<double>(), c.shown) << c.why;
    }
    // Kept out of the table above because a NaN equals nothing, itself included, so
    // EXPECT_DOUBLE_EQ would fail.
    EXPECT_TRUE(std::isnan(core::flowShown(nan)));
}

// Beside the rotameter: the flow at the T1 its box holds, the mass flow only with a T1.
TEST_F(Flow, theNoteBesideTheRotameter) {
    // The start every tooltip shares; the ending tells whether the mass flow is shown or waits for
    // a valid T1.
    const std::string flowTip = "Caudal de agua de enfriamiento que indica la lectura del "
                                "rotámetro (calibración del rotámetro";
    struct Case {
        const char* why;
        std::optional<core::TemperatureUnit> unit;
        const char* t1;
        const char* text;
        std::string tooltip;
    };
    const Case cases[] = {
        {"T1 in ºC", core::TemperatureUnit::Celsius, "25",
         "Caudal del agua de enfriamiento:\n52,2 L/min, 0,867 kg/s",
         flowTip + "; el flujo másico con la densidad del agua a T1 de las tablas)."},
        {"T1 in ºF", core::TemperatureUnit::Fahrenheit, "77,0",
         "Caudal del agua de enfriamiento:\n52,2 L/min, 0,867 kg/s",
         flowTip + "; el flujo másico con la densidad del agua a T1 de las tablas)."},
        {"no unit", std::nullopt, "25", "Caudal del agua de enfriamiento:\n52,2 L/min",
         flowTip + "; el flujo másico, cuando T1 es válida)."},
        {"T1 not one number", core::TemperatureUnit::Celsius, "25x",
         "Caudal del agua de enfriamiento:\n52,2 L/min",
         flowTip + "; el flujo másico, cuando T1 es válida)."},
        {"T1 out of range", core::TemperatureUnit::Celsius, "19",
         "Caudal del agua de enfriamiento:\n52,2 L/min",
         flowTip + "; el flujo másico, cuando T1 es válida)."},
    };
    for (const Case& c : cases) {
        // T1 arrives as the text of its box, decimal comma included, so "77,0" in ºF gives the
        // same note as "25" in ºC. A text that is not wholly a number, or a T1 out of range, takes
        // away only the mass flow.
        const core::FlowNote note = core::flowNote(12, c.unit, c.t1, density, ",");
        EXPECT_EQ(note.text, c.text) << c.why;
        EXPECT_EQ(note.tooltip, c.tooltip) << c.why;
        const Json page =
            called("flowNote", {12, c.unit ? Json(core::unitCode(*c.unit)) : Json(), c.t1, ","});
        // The missing unit went over as a JSON null and must give the same note as the empty
        // optional.
        EXPECT_EQ(page["text"], c.text) << c.why;
        EXPECT_EQ(page["tooltip"], c.tooltip) << c.why;
    }
}

TEST_F(Flow, acrossAPlot) {
    core::RunInput input;
    input.rotameter = 12;
    // The Input axis hands back the 7 it is given. The other two ignore it and work from the run's
    // reading and T1.
    EXPECT_EQ(core::flowAxisValue(core::FlowAxis::Input, input, 7, density), 7);
    EXPECT_TRUE(near(core::flowAxisValue(core::FlowAxis::Litres, input, 7, density), 52.193606));
    EXPECT_TRUE(near(core::flowAxisValue(core::FlowAxis::Kilograms, input, 7, density), 0.8673214));
    input.t1 = 10;
    // Where coolingFlow leaves the mass flow empty, the axis value is NaN, since a plain double
    // has no empty state.
    EXPECT_TRUE(std::isnan(core::flowAxisValue(core::FlowAxis::Kilograms, input, 7, density)));
    // The title passed in is used for the Input axis alone; the flow axes have their own.
    EXPECT_EQ(core::flowAxisTitle(core::FlowAxis::Input, "Lectura (GPM)"), "Lectura (GPM)");
    EXPECT_EQ(core::flowAxisTitle(core::FlowAxis::Litres, "x"),
              "Caudal de agua de enfriamiento (L/min)");
    EXPECT_EQ(core::flowAxisTitle(core::FlowAxis::Kilograms, "x"),
              "Caudal de agua de enfriamiento (kg/s)");
}

// A table's numbers as the data files hold them: C notation only, and nothing that a double
// (or a float) cannot hold.
TEST(TableFile, numbers) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::optional<double> none;
    struct Case {
        const char* why;
        const char* field;
        std::optional<double> value;
    };
    // A result of zero is accepted only if the digits written are zero: 0e-999 is 0, while 1e-400
    // would lose its value and is refused. 4.9e-324 is still held, as the smallest subnormal.
    const Case cases[] = {
        {"plain", "997.2994", 997.2994},
        {"signs and exponents", "+.5e-3", 0.0005},
        {"a point at the end", "1.", 1.0},
        {"no-break spaces around",
         "\xc2\xa0"
         "12\xc2\x85",
         12.0},
        {"infinity, in any case", "-iNf", -inf},
        {"a decimal comma", "1,5", none},
        {"hexadecimal", "0x10", none},
        {"a word for infinity", "infinity", none},
        {"a bare point", ".", none},
        {"an exponent without digits", "1e+", none},
        {"beyond the largest double", "1e400", none},
        {"lost to zero", "1e-400", none},
        {"zero with any exponent", "0e-999", 0.0},
        {"the smallest double", "4.9e-324", 4.9e-324},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::tableNumber(c.field), c.value) << c.why;
    // Apart from the table, as NaN does not compare equal to itself.
    EXPECT_TRUE(std::isnan(*core::tableNumber("NaN")));
    EXPECT_FALSE(core::tableNumber("-nan"));
    // In single precision: beyond the largest float, or lost to zero in one.
    EXPECT_FALSE(core::tableFloat("3.4028235e38"));
    // The limit applies before rounding: 3.4028235e38 is refused though its nearest float is the
    // largest one, about 3.40282347e38. Below, the smallest float is about 1.4e-45, so 1e-46
    // rounds to zero and is refused, while 1e-45 rounds up to it.
    EXPECT_FALSE(core::tableFloat("1e-46"));
    EXPECT_EQ(core::tableFloat("1e-45"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(core::tableFloat("inf"), std::numeric_limits<float>::infinity());
    // With true, commas separate as white space does, and a run of separators such as "\v,\n"
    // makes no empty field. With false the comma stays in its field, and so does a no-break space
    // between characters.
    EXPECT_EQ(core::tableFields("1, 2\t3\v,\n4", true),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(core::tableFields(" 1,2\xc2\xa0"
                                "3 ",
                                false),
              (std::vector<std::string>{"1,2\xc2\xa0"
                                        "3"}));
}

} // namespace
