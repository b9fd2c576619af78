#pragma once

#include "core/calls.h"

#include <gtest/gtest.h>

// A call of the rules by name, as the page makes it: its answer's value, the call failing the
// test when the answer is an error.
inline core::Json called(const char* name, const core::Json& arguments) {
    const core::Json answer =
        core::Json::parse(core::call(core::Json{{"f", name}, {"a", arguments}}.dump()));
    EXPECT_TRUE(answer.contains("r")) << name << ": " << answer.dump();
    return answer.value("r", core::Json());
}
