// The moving parts of the drawings at the ends of their scales and between them, against hand
// computations from the forms' design: the gauge's 270 degrees over 0 to 250 psig, the button's
// float 33 units over readings 3 to 30, the tubes 2820 twips high (top 5295 empty, 2460 full)
// over 147 cm, the dialog's float top 2895 twips at reading 3 and 510 at 30.
#include "core/drawing.h"
#include "corefiles.h"

#include <gtest/gtest.h>

namespace {

using core::Json;
using coretest::called;

// One number of a drawing from one input, as the desktop calls it and by name as the page does.
struct Case {
    const char* why;
    const char* name;
    double (*function)(double);
    double in, out;
};

TEST(Drawing, oneNumber) {
    const Case cases[] = {
        {"a pressure below the dial rests the needle at 0", "needleAngle", core::needleAngle, -5,
         0},
        {"0 psig is the needle's rest", "needleAngle", core::needleAngle, 0, 0},
        {"half the dial is half the sweep", "needleAngle", core::needleAngle, 125, 135},
        {"the highest pressure of a run", "needleAngle", core::needleAngle, 211, 227.88},
        {"the dial's full scale is the whole sweep", "needleAngle", core::needleAngle, 250, 270},
        {"a pressure beyond the dial stops at its end", "needleAngle", core::needleAngle, 300, 270},

        {"a reading below the scale stays at its bottom", "floatRise", core::floatRise, 2, 0},
        {"the lowest reading is the float's place", "floatRise", core::floatRise, 3, 0},
        {"halfway up the scale is halfway up the tube", "floatRise", core::floatRise, 16.5, 16.5},
        {"the highest reading is the top of the tube", "floatRise", core::floatRise, 30, 33},
        {"a reading above the scale stays at its top", "floatRise", core::floatRise, 31, 33},

        {"the dialog's float at the lowest reading", "rotameterFloatTop", core::rotameterFloatTop,
         3, 2895},
        {"halfway up the scale", "rotameterFloatTop", core::rotameterFloatTop, 16.5, 1702.5},
        {"the highest reading", "rotameterFloatTop", core::rotameterFloatTop, 30, 510},

        {"the float at the lowest reading", "rotameterReadingAt", core::rotameterReadingAt, 2895,
         3},
        {"the float at the highest reading", "rotameterReadingAt", core::rotameterReadingAt, 510,
         30},
        {"halfway between two readings goes up", "rotameterReadingAt", core::rotameterReadingAt,
         1702.5, 17},
        {"just below halfway goes down", "rotameterReadingAt", core::rotameterReadingAt, 1703, 16},
        {"below the tube, a reading under the scale (the dialog keeps it on the scale)",
         "rotameterReadingAt", core::rotameterReadingAt, 3200, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.function(c.in), c.out) << c.why;
        EXPECT_DOUBLE_EQ(called(c.name, {c.in}).get<double>(), c.out) << c.name << ": " << c.why;
    }
}

TEST(Drawing, tubesLiquid) {
    struct TubesCase {
        const char* why;
        double level;
        float top, height;
    };
    const TubesCase cases[] = {
        {"empty tubes show no liquid at their bottom", 0, 5295, 0},
        {"half the tubes' length is half their height", 73.5, 3877.5, 1410},
        {"full tubes", 147, 2460, 2820},
        // 5275.714285… and 19.183673…, as the single precision the main window draws with.
        {"1 cm, in single precision", 1, 5275.7144f, 19.183674f},
    };
    for (const TubesCase& c : cases) {
        const core::TubesLiquid liquid = core::tubesLiquid(c.level);
        EXPECT_EQ(liquid.top, c.top) << c.why;
        EXPECT_EQ(liquid.height, c.height) << c.why;
        const Json page = called("tubesLiquid", {c.level});
        EXPECT_EQ(page.at("top").get<double>(), double(c.top)) << c.why;
        EXPECT_EQ(page.at("height").get<double>(), double(c.height)) << c.why;
    }
}

} // namespace
