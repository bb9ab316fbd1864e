// The colours of the colour bulletin as a caller's screen showed them: the
// 16 colours of the VGA text screen that the states of the bulletin's SGR
// sequences (ZAVI.CFG's colour codes among them) come out in, as
// platform/sgr.h applies them.
#pragma once

#include <string>
#include <string_view>

#include "platform/sgr.h"

namespace zavi {

inline constexpr int kVgaColourCount = 16;

// The colour `colour` (0 to 15) of the VGA text palette as "#RRGGBB".
std::string_view vgaColourHex(int colour);

// The least contrast with black that text needs (WCAG 2, level AA).
inline constexpr double kLeastTextContrast = 4.5;

// The contrast ratio of the colour "#RRGGBB" with black, by WCAG 2's
// relative luminance: from 1 (black itself) to 21 (white).
double contrastWithBlack(std::string_view hex);

// The colour `colour` (0 to 15) for a reader who asked for more contrast:
// as it is when its contrast with black is at least kLeastTextContrast,
// otherwise mixed with white, as little as it takes to reach that.
std::string liftedColourHex(int colour);

}  // namespace zavi
