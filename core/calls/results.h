#pragma once

#include "core/calls.h"
#include "core/results.h"

// A run's results and its outcome as the page holds them, for the calls of the results and of
// the study.
namespace core {

// {"t2", "t3", "t4", "t5", "t6", "flowEvap", "flowCond", "solution"} ("iterativa" or
// "directa"; "iterativa" when not given).
Results results(const Json& value);
Json toJson(const Results& results);

// {"outcome": "ok" | "notStarted" | "timedOut" | "cancelled" | "crashed" | "failed" |
// "badResults" | "foreign", "exitCode", "engineMessage", "timeLimitMs", "results", "solution"}:
// null, or any field left out, as a run that has not ended well. The solution of an outcome's
// results may also be given beside them, as "solution".
RunOutcome runOutcome(const Json& value);
Json toJson(const RunOutcome& outcome);

} // namespace core
