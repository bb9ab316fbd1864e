// ZAVI.CFG as the generator holds it during a run: found beside the program,
// its fixed part read at the start, its node pairs read one per row while the
// file stays open.
#pragma once

#include <string>
#include <string_view>

#include "board/progress.h"
#include "board/run_status.h"
#include "common/config.h"
#include "common/line_reader.h"
#include "platform/platform.h"

namespace zavi {

// The open configuration file, past the lines read so far.
struct ConfigFile {
    std::string path;  // the host path it was opened by
    LineReader reader;
};

struct LoadedConfig {
    Configuration config;  // the fixed part
    ConfigFile file;       // at the first node pair
};

// Opens the ZAVI.CFG at the host path `path` and reads its fixed part,
// telling "Reading ZAVI.CFG file." between the two.
// Fails with kConfigNotOpened when the file cannot be opened (an empty path
// names none), with kConfigNotRead when a read of it fails.
Result<LoadedConfig> loadConfigAt(std::string_view path, Platform& platform, Progress& progress);

// Opens ZAVI.CFG beside the program at `programPath` and reads its fixed part.
// Fails with kConfigNotOpened when the file cannot be opened (or the program's
// own path is unknown), with kConfigNotRead when a read of it fails.
Result<LoadedConfig> loadConfigBesideProgram(std::string_view programPath, Platform& platform,
                                             Progress& progress);

// The next node's pair. Fails with kConfigNotRead when a read fails: the
// pairs after it could no longer be told apart.
Result<NodeTextPair> nextNodePair(ConfigFile& file);

}  // namespace zavi
