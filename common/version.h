// The release both programs belong to, and the one place its number is written.
#pragma once

#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace zavi {

// The release as the setup program's banner shows it: "ZAVICFG.EXE v1.01".
inline constexpr std::string_view kReleaseText = "v1.01";

// The generator's version, the release and its letter: "v1.01e", in the
// title line, the bulletins' version line and error 03.
inline std::string generatorVersionText() {
    return std::string(kReleaseText) + 'e';
}

// The version the setup program's colour preview shows in its version line:
// the release and the letter ß, "v1.01ß".
inline std::string previewVersionText() {
    return std::string(kReleaseText) + glyph::kSharpS;
}

}  // namespace zavi
