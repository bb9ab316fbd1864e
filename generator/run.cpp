#include "generator/run.h"

#include <optional>

#include "board/board_name.h"
#include "board/config_file.h"
#include "board/host_records.h"
#include "build_config.h"
#include "generator/bulletin.h"
#include "generator/drop_file.h"
#include "generator/error_report.h"
#include "generator/node_rows.h"
#include "generator/progress_screen.h"

namespace zavi {

namespace {

constexpr int kDoneBeepHertz = 4000;
constexpr int kDoneBeepMilliseconds = 15;
constexpr int kLineEndsAfterRun = 10;

// The steps in their order, each handed what the ones before it produced,
// up to "Done!". A step that fails hands its failure to the report with what
// the run knows at that point, and the run returns at once: its files close
// as it does, the bulletins (opened last) first, then ZAVI.CFG, the user file
// and the status file, before the report writes anything.
std::optional<FatalError> runSteps(const RunContext& context, Platform& platform,
                                   ProgressScreen& progress) {
    // Each failure goes to the report with what the run knows at that step.
    const auto fail = [&](const Failure& failure, const BoardPaths* paths = nullptr,
                          const DropInfo* drop = nullptr) {
        return fatalError(
            progress, failure,
            RunFacts{context.programPath, paths ? std::optional<BoardPaths>(*paths) : std::nullopt,
                     drop ? std::optional<std::string>(drop->nodeText) : std::nullopt});
    };

    Result<LoadedConfig> loaded = loadConfigBesideProgram(context.programPath, platform, progress);
    if (!loaded) {
        return fail(loaded.error());
    }
    const Configuration& config = loaded->config;
    // Where the board's files are, from here on.
    const BoardPaths paths = boardPaths(platform, config);

    const Result<DropInfo> drop = readDropFile(platform, progress);
    if (!drop) {
        return fail(drop.error(), &paths);
    }
    // Tested only now, so that a run with arguments still reports a missing
    // configuration or drop file first, and its log entry names the node.
    if (!context.arguments.empty()) {
        return fail(Failure{kArgumentsGiven, std::string()}, &paths, &*drop);
    }
    // An installation setting, checked once the work directory and the node
    // are known, so that its log entry lands with the others and names the node.
    const Result<std::string> boardName = takeBoardName(context.boardName, platform);
    if (!boardName) {
        return fail(boardName.error(), &paths, &*drop);
    }
    if (const Status written = writeSpeedFile(paths, *drop, platform, progress); !written) {
        return fail(written.error(), &paths, &*drop);
    }

    Result<ByteSource> statusFile = openStatusFile(paths, platform, progress);
    if (!statusFile) {
        return fail(statusFile.error(), &paths, &*drop);
    }
    // Held from here on in the order that closes them as the report has it
    // when a step fails: the bulletins, ZAVI.CFG, the user file, the status
    // file (the last declared goes first).
    std::unique_ptr<InputFile> userFile;
    ConfigFile configFile = std::move(loaded->file);
    Result<std::unique_ptr<InputFile>> openedUsers = openUserFile(paths, platform);
    if (!openedUsers) {
        return fail(openedUsers.error(), &paths, &*drop);
    }
    userFile = std::move(*openedUsers);
    Result<BulletinWriter> bulletin = openBulletin(paths, drop->nodeText, platform);
    if (!bulletin) {
        return fail(bulletin.error(), &paths, &*drop);
    }

    writeHeader(*bulletin, *boardName, config, progress);
    const RowInputs rows{
        config,  paths, configFile, *statusFile, *userFile, platform, drop->callerSecurityLevel,
        progress};
    if (const Status written = writeNodeRows(rows, *bulletin); !written) {
        return fail(written.error(), &paths, &*drop);
    }
    writeFooter(*bulletin, config, progress);

    progress.stepMessage("Writing SFNOD" + drop->nodeText + ".BBS/CLR");
    if (const Status closed = closeBulletin(*bulletin); !closed) {
        return fail(closed.error(), &paths, &*drop);
    }

    prepareDone(progress);
    platform.tone(kDoneBeepHertz, kDoneBeepMilliseconds);
    userFile.reset();
    *statusFile = ByteSource{};
    configFile = ConfigFile{};
    showDone(progress);
    return std::nullopt;
}

}  // namespace

RunContext newRunContext(Platform& platform, const std::vector<std::string>& arguments) {
    return RunContext{platform.programPath(), arguments, build::kBoardName};
}

int runGenerator(const RunContext& context, Platform& platform) {
    ProgressScreen progress(platform);
    setUpProgressScreen(progress);
    if (const std::optional<FatalError> fatal = runSteps(context, platform, progress)) {
        return reportFatalError(*fatal, platform, progress);
    }
    restoreScreen(progress, kLineEndsAfterRun);
    return kGoodExitCode;
}

int runGenerator(Platform& platform, const std::vector<std::string>& arguments) {
    return runGenerator(newRunContext(platform, arguments), platform);
}

}  // namespace zavi
