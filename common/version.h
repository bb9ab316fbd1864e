// The versions the programs show: the format's own version texts, which the
// bulletins and the dialogue carry whatever the release, and this release's
// number for --version (build::kReleaseVersion, the project's version).
#pragma once

#include <string>
#include <string_view>

#include "build_config.h"
#include "platform/cp437.h"

namespace zavi {

// The format's version as the setup program's banner shows it:
// "ZAVICFG.EXE v1.01". It is not this release's number.
inline constexpr std::string_view kReleaseText = "v1.01";

// The generator's version, the format's and its letter: "v1.01e", in the
// title line, the bulletins' version line and error 03.
inline std::string generatorVersionText() {
    return std::string(kReleaseText) + 'e';
}

// The version the setup program's colour preview shows in its version line:
// the format's and the letter ß, "v1.01ß".
inline std::string previewVersionText() {
    return std::string(kReleaseText) + glyph::kSharpS;
}

// What `--version` prints (zavicfg, zavi-view and zavi-web), the GNU way:
// the program, the package and this release, then the copyright and the
// licence.
inline std::string gnuVersionText(std::string_view program) {
    return std::string(program) + " (zavi) " + build::kReleaseVersion +
           "\n"
           "Copyright (c) 2026 The zavi developers.\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zavi
