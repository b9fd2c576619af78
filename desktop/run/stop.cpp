/*
 * Keeps one flag for the whole process; relaxed order is enough because no other data is handed
 * over with it.
 */
#include "run/stop.h"

#include <atomic>

namespace run {

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");

} // namespace

bool requestStop() {
    return requested.exchange(true, std::memory_order_relaxed);
}

bool stopRequested() {
    return requested.load(std::memory_order_relaxed);
}

void withdrawStopRequest() {
    requested.store(false, std::memory_order_relaxed);
}

} // namespace run
