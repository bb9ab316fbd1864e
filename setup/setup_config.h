// The setup program's working copy of the fixed part of ZAVI.CFG: every field
// held as the text that is written back.
#pragma once

#include <cstdint>
#include <string>

#include "common/config.h"

namespace zavi {

inline constexpr std::size_t kSetupDirectoryLimit = 39;
// A colour code while its area is edited carries the blink mark ";5".
inline constexpr std::size_t kMarkedColourCodeLimit = kColourCodeLimit + 2;

struct SetupConfig {
    std::string workDirectory;     // at most 39 characters
    std::string displayDirectory;  // at most 39 characters
    std::string nodeCountText;     // at most 3
    std::string clearFlag;         // one character
    std::string pauseFlag;         // one character
    std::string lastFieldChoice;   // one character
    std::string flagsLine;         // the three flags joined
    ColourSet colours;
};

}  // namespace zavi
