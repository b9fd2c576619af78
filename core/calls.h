#pragma once

#include "runinput.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The rules by name: one call with its arguments and its answer as JSON text, so that a face
// that cannot link C++ (the page, through WebAssembly) reaches the very functions the desktop
// calls. A request is {"f": NAME, "a": [ARGUMENTS...]}; the answer is {"r": VALUE}, or
// {"error": SENTENCE} for a name that is not known or arguments that do not fit it (a fault of
// the caller, never of the inputs a person gave: those come back as the rules' own sentences).
// A number that is not finite travels as null, and null as a missing number.
namespace core {

using Json = nlohmann::json;

struct Call {
    const char* name;
    Json (*function)(const Json& arguments);
};

// Every call of every part of the rules, each part's own list (calls/*.cpp).
std::vector<Call> numbersCalls();
std::vector<Call> runInputCalls();
std::vector<Call> checksCalls();
std::vector<Call> resultsCalls();
std::vector<Call> studyCalls();
std::vector<Call> scanCalls();
std::vector<Call> sessionCalls();
std::vector<Call> practiceCalls();
std::vector<Call> drawingCalls();

std::string call(const std::string& request);

// The helpers the calls convert their arguments and answers with.
double number(const Json& value);    // null → NaN
Json numberOrNull(double value);     // NaN, ±inf → null
std::string text(const Json& value); // a string, as it is

// The page's water density table (bd.txt), read once as the page starts (calls/checks.cpp).
class WaterDensity;
WaterDensity& pageDensity();

// One run's inputs as the page holds them: {"t1", "tamb", "pamb", "pressure", "level",
// "rotameter", "method", "unit"}, the last two as PASS.txt's codes.
RunInput runInput(const Json& value);
Json toJson(const RunInput& input);

} // namespace core

// The one function the page calls. The answer stays valid until the next call.
extern "C" const char* terval_core_call(const char* request);
