// The rules by name, as the page calls them: the same answers as the functions, numbers that
// are not finite as null, and a plain error for a call that does not fit.
#include "core/calls.h"

#include <gtest/gtest.h>

namespace {

core::Json called(const core::Json& request) {
    return core::Json::parse(terval_core_call(request.dump().c_str()));
}

TEST(Calls, answerAsTheFunctionsDo) {
    EXPECT_EQ(called({{"f", "parseNumber"}, {"a", {"33,7"}}}), (core::Json{{"r", 33.7}}));
    EXPECT_EQ(called({{"f", "parseNumber"}, {"a", {"1.2.3"}}}), (core::Json{{"r", nullptr}}));
    EXPECT_EQ(called({{"f", "shownNumber"}, {"a", {673.25, ","}}})["r"], "673,25");
    EXPECT_EQ(called({{"f", "shownResult"}, {"a", {0.125, 2}}})["r"], "0.13");
    EXPECT_EQ(called({{"f", "shownQuantity"}, {"a", {12.2508, "flowLitres"}}})["r"], "12.3");
    EXPECT_EQ(called({{"f", "shownDecimals"}})["r"]["massFlow"], 7);
    // A number the page holds as NaN or Infinity arrives as null.
    EXPECT_EQ(called({{"f", "shownNumber"}, {"a", {nullptr}}})["r"], "");
}

TEST(Calls, refuseWhatIsNotACall) {
    EXPECT_TRUE(called({{"f", "noSuchRule"}}).contains("error"));
    EXPECT_TRUE(called({{"g", "parseNumber"}}).contains("error"));
    EXPECT_TRUE(core::Json::parse(terval_core_call("{not json")).contains("error"));
    EXPECT_TRUE(called({{"f", "parseNumber"}, {"a", "33"}}).contains("error"));
    // Too few arguments, or one of the wrong kind: an error, not a stop.
    EXPECT_TRUE(called({{"f", "shownResult"}, {"a", {0.125}}}).contains("error"));
    EXPECT_TRUE(called({{"f", "shownResult"}, {"a", {0.125, "dos"}}}).contains("error"));
}

} // namespace
