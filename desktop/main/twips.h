#pragma once

#include <cmath>

// Positions and sizes of the windows are designed in twips (1440 to the inch). The windows are
// drawn at 12.5 twips per pixel, 1.2 times the 15 of a 96 dpi screen, so that their texts at
// the desktop's normal font size fit the boxes designed for them.
inline constexpr double twipsPerPixel = 12.5;

inline int twipsToPixels(double twips) {
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}
