// The setup program's working copy of the fixed part of ZAVI.CFG, every field
// held as the text that is written back, and the state of one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/config.h"
#include "setup/setup_files.h"

namespace zavi {

inline constexpr std::size_t kSetupDirectoryLimit = 39;
// A colour code while its area is edited carries the blink mark ";5".
inline constexpr std::size_t kMarkedColourCodeLimit = kColourCodeLimit + 2;
// Longest configuration directory the operator may type. The file names of
// the configuration directory have no budget to share with on Linux, so this
// only bounds the input.
inline constexpr std::size_t kConfigDirectoryLimit = 255;

struct SetupConfig {
    std::string workDirectory;     // at most 39 characters
    std::string displayDirectory;  // at most 39 characters
    std::string nodeCountText;     // at most 3
    std::string clearFlag;         // one character (empty when a loaded line was short)
    std::string pauseFlag;         // one character (likewise)
    std::string lastFieldChoice;   // one character (likewise)
    std::string flagsLine;         // the three flags joined
    ColourSet colours;             // each at most 4 characters, 6 while marked
};

// One run of the setup program, from the directory step to the write-back.
struct SetupRun {
    SetupConfig config;
    std::string configDirectory;  // without a trailing separator
    std::int16_t nodeCount = 0;
    bool newFile = false;                       // ZAVI.CFG was not found beside the generator
    bool loadedFile = false;                    // an existing ZAVI.CFG was read
    TextReader configFile;                      // while loadedFile: ZAVI.CFG after its 13th line
    std::unique_ptr<OutputFile> temporaryFile;  // ZAVI.TMP, open for writing
    bool temporaryExists = false;   // ZAVI.TMP was created by this run and is still there
    int spinnerFrame = 0;           // the next frame of the copy spinner
    bool terminalRestored = false;  // endRun has given the whole screen back
};

}  // namespace zavi
