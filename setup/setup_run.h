// What the setup program's dialogue hands the write-back: the fixed part of
// ZAVI.CFG as both programs hold it (common/config.h), every field as the
// text that is written back, the files of the configuration directory, and
// the loaded ZAVI.CFG where there was one.
#pragma once

#include <cstdint>
#include <optional>

#include "common/config.h"
#include "common/line_reader.h"
#include "setup/config_directory.h"

namespace zavi {

struct SetupRun {
    Configuration config;
    ConfigFiles files;  // where the files of the configuration directory are
    std::int16_t nodeCount = 0;
    // The existing ZAVI.CFG that was read, after its 13th line, for the node
    // pairs; none for a new configuration made from the defaults.
    std::optional<LineReader> loadedFile;
};

}  // namespace zavi
