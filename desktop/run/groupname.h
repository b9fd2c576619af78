#pragma once

#include "core/session.h"

#include <QString>

namespace run {

// A group's name as people read it, and as its session file is named: lower case, without
// accents, every run of blanks and signs as one "-" (a name of signs only, or of letters
// outside the Latin alphabet, as the hexadecimal digits of its UTF-8). Names with the same key
// name one group ("Grupo A", "grupo a", "GRUPO  A"); "G1" and "grupo1" are two.
QString groupKey(const QString& name);

// The longest name a new group may have, in characters.
inline constexpr int longestGroupName = core::kLongestGroupName;

} // namespace run
