// One run's inputs: PASS.txt's line, and the codes of the units and methods it carries.
#include "core/runinput.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(RunInput, passFileLine) {
    core::RunInput input;
    input.pamb = 697.34;
    input.t1 = -3.5;
    EXPECT_EQ(core::passFileContents(input), "-3.5  25  697.34  10  73  12  1  2\r\n");
    input.unit = core::TemperatureUnit::Fahrenheit;
    input.t1 = 68;
    EXPECT_EQ(core::inletCelsius(input), 20.0);
}

struct CodeCase {
    int code;
    const char* unit;   // its name; empty: no unit has this code
    const char* method; // its name; empty: no method has this code
};

// The codes PASS.txt and the remembered inputs carry: each known one read back as its unit or
// method and written again as the same code; any other refused.
TEST(RunInput, codesOfUnitsAndMethods) {
    const CodeCase cases[] = {{1, "K", "Nueva correlación"},        {2, "ºC", ""}, {3, "ºF", ""},
                              {0, "", "Ecuaciones Bibliográficas"}, {4, "", ""},   {-1, "", ""}};
    for (const CodeCase& c : cases) {
        const std::optional<core::TemperatureUnit> u = core::unitOfCode(c.code);
        EXPECT_EQ(u.has_value(), *c.unit != '\0') << c.code;
        const std::optional<core::Method> m = core::methodOfCode(c.code);
        EXPECT_EQ(m.has_value(), *c.method != '\0') << c.code;
        core::RunInput input;
        if (u) {
            EXPECT_EQ(core::unitName(*u), c.unit);
            input.unit = *u;
            EXPECT_EQ(core::passFields(input).at(7), std::to_string(c.code));
        }
        if (m) {
            EXPECT_EQ(core::methodName(*m), c.method);
            input.method = *m;
            EXPECT_EQ(core::passFields(input).at(6), std::to_string(c.code));
        }
    }
}

} // namespace
