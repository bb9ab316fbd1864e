#include "generator/run.h"

#include "build_config.h"
#include "generator/board_name.h"
#include "generator/bulletin.h"
#include "generator/config_file.h"
#include "generator/drop_file.h"
#include "generator/error_report.h"
#include "generator/host_records.h"
#include "generator/node_rows.h"
#include "generator/progress_screen.h"

namespace zavi {

namespace {

constexpr int kDoneBeepHertz = 4000;
constexpr int kDoneBeepMilliseconds = 15;
constexpr int kLineEndsAfterRun = 10;

}  // namespace

RunContext newRunContext(Platform& platform, const std::vector<std::string>& arguments) {
    return RunContext{platform.programPath(), arguments, build::kBoardName};
}

// The steps in their order, each handed what the ones before it produced.
// `files` holds what is open and `facts` what the error report would quote.
int runGenerator(const RunContext& context, Platform& platform) {
    ProgressScreen progress(platform);
    setUpProgressScreen(progress);
    RunFiles files;
    RunFacts facts;
    facts.programPath = context.programPath;
    auto fail = [&](const Failure& failure) {
        return reportFatalError(failure, facts, files, platform, progress);
    };

    Result<LoadedConfig> loaded = loadConfigBesideProgram(context.programPath, platform, progress);
    if (!loaded) {
        return fail(loaded.failure());
    }
    const Configuration& config = loaded->config;
    files.configFile = std::move(loaded->file);
    facts.config = &config;

    const Result<DropInfo> drop = readDropFile(platform, progress);
    if (!drop) {
        return fail(drop.failure());
    }
    facts.nodeText = drop->nodeText;
    // Tested only now, so that a run with arguments still reports a missing
    // configuration or drop file first, and its log entry names the node.
    if (!context.arguments.empty()) {
        return fail(Failure{kArgumentsGiven, std::string()});
    }
    // An installation setting, checked once the work directory and the node
    // are known, so that its log entry lands with the others and names the node.
    const Result<std::string> boardName = takeBoardName(context.boardName, platform);
    if (!boardName) {
        return fail(boardName.failure());
    }
    if (const Status written = writeSpeedFile(config.workDirectory, *drop, platform, progress);
        !written) {
        return fail(written.failure());
    }

    Result<ByteSource> statusFile = openStatusFile(config.workDirectory, platform, progress);
    if (!statusFile) {
        return fail(statusFile.failure());
    }
    files.statusFile = std::move(*statusFile);
    Result<std::unique_ptr<InputFile>> userFile = openUserFile(config.workDirectory, platform);
    if (!userFile) {
        return fail(userFile.failure());
    }
    files.userFile = std::move(*userFile);
    Result<BulletinWriter> bulletin =
        openBulletin(config.displayDirectory, drop->nodeText, platform);
    if (!bulletin) {
        return fail(bulletin.failure());
    }
    files.bulletin = std::move(*bulletin);

    writeHeader(files.bulletin, *boardName, config, progress);
    const RowInputs rows{config,   files.configFile,          files.statusFile, *files.userFile,
                         platform, drop->callerSecurityLevel, progress};
    if (const Status written = writeNodeRows(rows, files.bulletin); !written) {
        return fail(written.failure());
    }
    writeFooter(files.bulletin, config, progress);

    showStepMessage(progress, "Writing SFNOD" + drop->nodeText + ".BBS/CLR");
    if (const Status closed = closeBulletin(files.bulletin); !closed) {
        return fail(closed.failure());
    }

    prepareDone(progress);
    platform.tone(kDoneBeepHertz, kDoneBeepMilliseconds);
    files.userFile.reset();
    files.statusFile = ByteSource{};
    files.configFile = ConfigFile{};
    showDone(progress);
    restoreScreen(progress, kLineEndsAfterRun);
    return kGoodExitCode;
}

int runGenerator(Platform& platform, const std::vector<std::string>& arguments) {
    return runGenerator(newRunContext(platform, arguments), platform);
}

}  // namespace zavi
