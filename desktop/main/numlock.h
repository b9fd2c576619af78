#pragma once

#include <optional>

// The keyboard's Num Lock state, or nothing when this system does not tell it.
std::optional<bool> numLockOn();
