// A board's files opened the way the opening steps of a run leave them:
// ZAVI.CFG past its fixed part, SFWHOSON.DAT at its first record and
// SFUSERS.DAT open, for tests of what a run does after those steps.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "board/board_paths.h"
#include "board/config_file.h"
#include "board/host_records.h"
#include "board/node_row.h"
#include "board/progress.h"
#include "platform/byte_source.h"
#include "support/fake_platform.h"

namespace zavi::testing {

// The board's paths for a ZAVI.CFG of these directories.
inline BoardPaths boardPathsOf(Platform& platform, std::string workDirectory,
                               std::string displayDirectory = std::string()) {
    Configuration config;
    config.workDirectory = std::move(workDirectory);
    config.displayDirectory = std::move(displayDirectory);
    return boardPaths(platform, config);
}

struct OpenedBoard {
    Configuration config;
    BoardPaths paths;
    ConfigFile configFile;
    ByteSource statusFile;
    std::unique_ptr<InputFile> userFile;

    // What the rows of this board are gathered from, for a viewer of `viewerLevel`.
    RowInputs rowInputs(Platform& platform, std::int16_t viewerLevel, Progress& progress) {
        return RowInputs{config,    paths,    configFile,  statusFile,
                         *userFile, platform, viewerLevel, progress};
    }
};

// Opens the files of the board laid out for `platform`, without progress
// messages; nothing (and a test failure) when one of them cannot be opened.
inline std::optional<OpenedBoard> openBoard(FakePlatform& platform) {
    NoProgress silent;
    Result<LoadedConfig> loaded = loadConfigBesideProgram(platform.program, platform, silent);
    if (!loaded) {
        ADD_FAILURE() << "ZAVI.CFG: error " << loaded.error().state;
        return std::nullopt;
    }
    BoardPaths paths = boardPaths(platform, loaded->config);
    Result<ByteSource> status = openStatusFile(paths, platform, silent);
    Result<std::unique_ptr<InputFile>> users = openUserFile(paths, platform);
    if (!status || !users) {
        ADD_FAILURE() << "the board's status or user file cannot be opened";
        return std::nullopt;
    }
    return OpenedBoard{std::move(loaded->config), std::move(paths), std::move(loaded->file),
                       std::move(*status), std::move(*users)};
}

}  // namespace zavi::testing
