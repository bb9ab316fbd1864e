#include "generator/run.h"

#include "build_config.h"
#include "common/text.h"
#include "generator/board_name.h"
#include "generator/bulletin.h"
#include "generator/drop_file.h"
#include "generator/error_report.h"
#include "generator/host_records.h"
#include "generator/node_rows.h"
#include "generator/progress_screen.h"
#include "generator/run_context.h"
#include "platform/dos_files.h"

namespace zavi {

namespace {

constexpr int kDoneBeepHertz = 4000;
constexpr int kDoneBeepMilliseconds = 15;
constexpr int kLineEndsAfterRun = 10;

// The steps that can fail, in the order of a run. Each either completes or
// sets run.errorState.
bool runSteps(RunContext& run, Platform& platform, ProgressScreen& progress) {
    auto ok = [&] { return run.errorState == kNoError; };

    loadConfigBesideProgram(run, platform, progress);
    if (!ok())
        return false;
    readDropFile(run, platform, progress);
    if (!ok())
        return false;
    // Tested only now, so that a run with arguments still reports a missing
    // configuration or drop file first, and its log entry names the node.
    if (!run.arguments.empty()) {
        run.errorState = kArgumentsGiven;
        return false;
    }
    // An installation setting, checked once the work directory and the node
    // are known, so that its log entry lands with the others and names the node.
    takeBoardName(run, platform);
    if (!ok())
        return false;
    writeSpeedFile(run, platform, progress);
    if (!ok())
        return false;
    openStatusFile(run, platform, progress);
    if (!ok())
        return false;
    openUserFile(run, platform);
    if (!ok())
        return false;
    openBulletin(run, platform);
    if (!ok())
        return false;

    run.nodeCount = parseNumber(run.config.nodeCountText);
    writeHeader(run, progress);
    writeNodeRows(run, platform, progress);
    if (!ok())
        return false;
    writeFooter(run, progress);

    showStepMessage(progress, "Writing SFNOD" + run.drop.nodeText + ".BBS/CLR");
    closeBulletin(run);
    return ok();
}

}  // namespace

void loadConfigBesideProgram(RunContext& run, Platform& platform, ProgressScreen& progress) {
    showStepMessage(progress, "Opening ZAVI.CFG file.");
    // Without its own path the program cannot tell where ZAVI.CFG lies; it
    // must not take a file of that name from wherever it happens to run.
    run.configPath = siblingPath(run.programPath, "CFG");
    std::unique_ptr<InputFile> file =
        run.configPath.empty() ? nullptr : openForReading(platform, run.configPath);
    if (!file) {
        run.errorState = kConfigNotOpened;
        return;
    }
    run.configFile = lineReaderFor(std::move(file), kConfigLines);
    showStepMessage(progress, "Reading ZAVI.CFG file.");
    run.config = readFixedPart(run.configFile);
    if (run.configFile.failed) {
        run.errorState = kConfigNotRead;
    }
}

RunContext newRunContext(Platform& platform, const std::vector<std::string>& arguments) {
    RunContext run;
    run.programPath = platform.programPath();
    run.arguments = arguments;
    run.boardName = build::kBoardName;
    return run;
}

int runGenerator(RunContext& run, Platform& platform) {
    ProgressScreen progress(platform);
    setUpProgressScreen(progress);

    if (!runSteps(run, platform, progress)) {
        return reportFatalError(run, platform, progress);
    }

    prepareDone(progress);
    platform.tone(kDoneBeepHertz, kDoneBeepMilliseconds);
    run.userFile.reset();
    run.statusFile = ByteSource{};
    run.configFile = LineReader{};
    showDone(progress);
    restoreScreen(progress, kLineEndsAfterRun);
    return kGoodExitCode;
}

int runGenerator(Platform& platform, const std::vector<std::string>& arguments) {
    RunContext run = newRunContext(platform, arguments);
    return runGenerator(run, platform);
}

}  // namespace zavi
