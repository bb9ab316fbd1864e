#include "web/web_board.h"

#include <cstdio>
#include <memory>

#include "common/line_reader.h"
#include "generator/host_records.h"
#include "generator/progress_screen.h"
#include "generator/run_context.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

namespace {

WebReading failed(std::string file, std::string problem) {
    return WebReading{std::nullopt, WebReadFailure{std::move(file), std::move(problem)}};
}

// The directory a file lies in, as it is named on disk.
std::string directoryOnDisk(Platform& platform, const std::string& file) {
    const std::string found = matchLetterCase(platform, file).value_or(file);
    const std::size_t slash = found.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : found.substr(0, slash);
}

// The work directory of `config` as named on disk: where the generator
// finds SFWHOSON.DAT.
std::string workDirectoryOnDisk(Platform& platform, const Configuration& config) {
    return directoryOnDisk(platform, hostPath(platform, config.workDirectory + "\\SFWHOSON.DAT"));
}

// Opens ZAVI.CFG at run.configPath as the generator opens it, and reads its
// fixed part into run.config; the file stays open for the node lines.
std::optional<WebReadFailure> loadConfig(Platform& platform, RunContext& run) {
    std::unique_ptr<InputFile> configFile = openForReading(platform, run.configPath);
    if (!configFile) {
        return WebReadFailure{
            run.configPath, "cannot be opened: it is missing, not a regular file, or not readable"};
    }
    run.configFile = lineReaderFor(std::move(configFile), kConfigLines);
    run.config = readFixedPart(run.configFile);
    if (run.configFile.failed) {
        return WebReadFailure{run.configPath, "cannot be read"};
    }
    return std::nullopt;
}

}  // namespace

// The one place that opens the host's files for the rows and gathers them,
// with the generator's own steps.
WebReading readWebBoard(Platform& platform, const WebSources& sources) {
    RunContext run;
    run.configPath = sources.configPath;
    run.boardName = sources.boardName;
    if (std::optional<WebReadFailure> failure = loadConfig(platform, run)) {
        return WebReading{std::nullopt, std::move(*failure)};
    }

    ProgressScreen progress(platform);
    progress.silent = true;
    openStatusFile(run, platform, progress);
    if (run.errorState != kNoError) {
        return failed(hostPath(platform, run.statusFilePath),
                      "cannot be opened: it is missing, not readable, or was locked by the host "
                      "through every attempt");
    }
    openUserFile(run, platform);
    if (run.errorState != kNoError) {
        return failed(hostPath(platform, run.userFilePath),
                      "cannot be opened: it is missing, not a regular file, or not readable");
    }

    WebBoard board;
    gatherNodeRows(RowInputs{run, platform, sources.viewerLevel, nullptr},
                   [&](const NodeRow& row) { board.rows.push_back(row); });
    if (run.errorState != kNoError) {
        return failed(run.configPath, "cannot be read (the lines of node " +
                                          std::to_string(board.rows.size() + 1) + ")");
    }
    board.boardName = run.boardName;
    board.config = run.config;
    board.madeAt = platform.localTime();
    board.workDirectory = workDirectoryOnDisk(platform, run.config);
    return WebReading{std::move(board), {}};
}

std::optional<std::string> webWorkDirectory(Platform& platform, const std::string& configPath) {
    RunContext run;
    run.configPath = configPath;
    if (loadConfig(platform, run)) {
        return std::nullopt;
    }
    return workDirectoryOnDisk(platform, run.config);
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
