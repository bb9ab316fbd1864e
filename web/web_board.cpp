#include "web/web_board.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "board/board_name.h"
#include "board/config_file.h"
#include "board/host_records.h"
#include "board/progress.h"
#include "board/run_status.h"
#include "common/config.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

// The directory a file lies in, as it is named on disk.
std::string directoryOnDisk(Platform& platform, const std::string& file) {
    // The whole file name is matched against the disk before the directory is cut from it; where
    // there is no match, the name is used as given.
    return hostDirectoryPart(matchLetterCase(platform, file).value_or(file));
}

// The work directory of the board as named on disk: where the generator
// finds SFWHOSON.DAT.
std::string workDirectoryOnDisk(Platform& platform, const BoardPaths& paths) {
    return directoryOnDisk(platform, paths.statusFile.host);
}

// A failure of a step on a file of the work directory, naming the file by
// its host path, as zavi-web names every file.
Failure namingHostPath(Failure failure, const BoardFile& file) {
    failure.path = file.host;
    return failure;
}

}  // namespace

// The one place that opens the host's files for the rows and gathers them,
// with the generator's own steps.
Result<WebBoard> readWebBoard(Platform& platform, const WebSources& sources) {
    const Result<std::string> boardName = takeBoardName(sources.boardName, platform);
    if (!boardName) {
        return boardName.error();
    }
    NoProgress quiet;
    Result<LoadedConfig> loaded = loadConfigAt(sources.configPath, platform, quiet);
    if (!loaded) {
        return loaded.error();
    }
    const Configuration& config = loaded->config;
    const BoardPaths paths = boardPaths(platform, config);

    Result<ByteSource> statusFile = openStatusFile(paths, platform, quiet);
    if (!statusFile) {
        return namingHostPath(statusFile.error(), paths.statusFile);
    }
    Result<std::unique_ptr<InputFile>> userFile = openUserFile(paths, platform);
    if (!userFile) {
        return namingHostPath(userFile.error(), paths.userFile);
    }

    WebBoard board;
    const RowInputs inputs{config,     paths,    loaded->file,        *statusFile,
                           **userFile, platform, sources.viewerLevel, quiet};
    if (const Status gathered =
            gatherNodeRows(inputs, [&](const NodeRow& row) { board.rows.push_back(row); });
        !gathered) {
        Failure failure = gathered.error();
        failure.detail = "the lines of node " + std::to_string(board.rows.size() + 1);
        return failure;
    }
    board.boardName = *boardName;
    board.config = config;
    board.madeAt = platform.localTime();
    board.workDirectory = workDirectoryOnDisk(platform, paths);
    board.configWhole = loaded->file.reader.linesWithoutEnd == 0;
    return board;
}

std::optional<std::string> webWorkDirectory(Platform& platform, const std::string& configPath) {
    NoProgress quiet;
    const Result<LoadedConfig> loaded = loadConfigAt(configPath, platform, quiet);
    if (!loaded) {
        return std::nullopt;
    }
    return workDirectoryOnDisk(platform, boardPaths(platform, loaded->config));
}

int nodesInUse(const WebBoard& board) {
    return static_cast<int>(std::count_if(board.rows.begin(), board.rows.end(),
                                          [](const NodeRow& row) { return row.hasCaller; }));
}

std::string_view webText(std::string_view text) {
    // A text with anything but blanks in it comes back whole, outer blanks included: " AB " stays
    // " AB ". The result is a view of the caller's characters and lasts no longer than they do.
    return text.find_first_not_of(' ') == std::string_view::npos ? std::string_view() : text;
}

std::string isoTime(const LocalTime& time) {
    // The sign is printed apart from the digits, so the division needs the offset without it: -90
    // gives "-01:30", where -90 / 60 and -90 % 60 would give "--1:-30".
    const int offset = time.utcOffsetMinutes < 0 ? -time.utcOffsetMinutes : time.utcOffsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.year,
                  time.month, time.day, time.hour, time.minute, time.second,
                  time.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

}  // namespace zavi
