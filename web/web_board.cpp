#include "web/web_board.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/config.h"
#include "generator/board_name.h"
#include "generator/config_file.h"
#include "generator/host_records.h"
#include "generator/progress_screen.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

WebReading failed(std::string file, std::string problem) {
    return WebReading{std::nullopt, WebReadFailure{std::move(file), std::move(problem)}};
}

// The directory a file lies in, as it is named on disk.
std::string directoryOnDisk(Platform& platform, const std::string& file) {
    return hostDirectoryPart(matchLetterCase(platform, file).value_or(file));
}

// The work directory of `config` as named on disk: where the generator
// finds SFWHOSON.DAT.
std::string workDirectoryOnDisk(Platform& platform, const Configuration& config) {
    return directoryOnDisk(platform,
                           hostPath(platform, dosFilePath(config.workDirectory, "SFWHOSON.DAT")));
}

// Opens ZAVI.CFG at `configPath` as the generator opens it and reads its
// fixed part, leaving the file at the first node pair.
std::optional<WebReadFailure> loadConfig(Platform& platform, const std::string& configPath,
                                         LoadedConfig& loaded) {
    Result<LoadedConfig> read = loadConfigAt(configPath, platform);
    if (!read) {
        return WebReadFailure{
            configPath, read.failure().state == kConfigNotOpened
                            ? "cannot be opened: it is missing, not a regular file, or not readable"
                            : "cannot be read"};
    }
    loaded = std::move(*read);
    return std::nullopt;
}

}  // namespace

// The one place that opens the host's files for the rows and gathers them,
// with the generator's own steps.
WebReading readWebBoard(Platform& platform, const WebSources& sources) {
    const Result<std::string> boardName = takeBoardName(sources.boardName, platform);
    if (!boardName) {
        return failed(std::string(kBoardNameVariable),
                      "does not fit the page's header: it must be at most " +
                          std::to_string(kBoardNameCharacterLimit) +
                          " characters, each one of code page 437 and none a control character");
    }
    LoadedConfig loaded;
    if (std::optional<WebReadFailure> failure = loadConfig(platform, sources.configPath, loaded)) {
        return WebReading{std::nullopt, std::move(*failure)};
    }
    const Configuration& config = loaded.config;

    ProgressScreen progress(platform);
    progress.silent = true;
    Result<ByteSource> statusFile = openStatusFile(config.workDirectory, platform, progress);
    if (!statusFile) {
        return failed(hostPath(platform, statusFile.failure().path),
                      "cannot be opened: it is missing, not readable, or was locked by the host "
                      "through every attempt");
    }
    Result<std::unique_ptr<InputFile>> userFile = openUserFile(config.workDirectory, platform);
    if (!userFile) {
        return failed(hostPath(platform, userFile.failure().path),
                      "cannot be opened: it is missing, not a regular file, or not readable");
    }

    WebBoard board;
    const RowInputs inputs{config,   loaded.file,         *statusFile, **userFile,
                           platform, sources.viewerLevel, nullptr};
    if (!gatherNodeRows(inputs, [&](const NodeRow& row) { board.rows.push_back(row); })) {
        return failed(sources.configPath, "cannot be read (the lines of node " +
                                              std::to_string(board.rows.size() + 1) + ")");
    }
    board.boardName = *boardName;
    board.config = config;
    board.madeAt = platform.localTime();
    board.workDirectory = workDirectoryOnDisk(platform, config);
    return WebReading{std::move(board), {}};
}

std::optional<std::string> webWorkDirectory(Platform& platform, const std::string& configPath) {
    LoadedConfig loaded;
    if (loadConfig(platform, configPath, loaded)) {
        return std::nullopt;
    }
    return workDirectoryOnDisk(platform, loaded.config);
}

int nodesInUse(const WebBoard& board) {
    return static_cast<int>(std::count_if(board.rows.begin(), board.rows.end(),
                                          [](const NodeRow& row) { return row.hasCaller; }));
}

std::string_view webText(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos ? std::string_view() : text;
}

std::string isoTime(const LocalTime& time) {
    const int offset = time.utcOffsetMinutes < 0 ? -time.utcOffsetMinutes : time.utcOffsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.year,
                  time.month, time.day, time.hour, time.minute, time.second,
                  time.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

}  // namespace zavi
