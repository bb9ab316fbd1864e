/*
 * Builds the setup program's failures and turns each into its message and exit code. A step
 * returns a Failure, which travels up unprinted until one of the two telling functions prints it:
 * on the dialogue for file and directory failures, on standard error for a terminal too small to
 * draw on. The state picks the wording and the exit code.
 */
#include "setup/setup_failure.h"

#include <string>

#include "platform/ansi.h"
#include "platform/host_path.h"
#include "platform/refusal.h"
#include "platform/terminal_charset.h"
#include "platform/text_screen.h"

namespace zavi {

namespace {

constexpr int kReadFailureExitCode = 1;
constexpr int kWriteFailureExitCode = 255;

// The line that says why; nothing when neither the platform nor the system
// said. The paths in these messages came from the file system or from
// ZAVI.CFG: their control bytes are shown as stand-ins.
void tellWhy(SetupConsole& console, const Failure& failure) {
    // A refusal by the platform goes before the system's reason, so at most one of the two is
    // shown.
    if (const Refusal* refusal = refusalOf(failure)) {
        writeDialogue(console, visibleControls(refusalLine(refusal)));
    } else if (failure.reason) {
        writeDialogue(console, visibleControls(failure.reason->text) + ".\n");
    }
}

}  // namespace

Failure setupFailure(SetupError state, std::string_view shownPath,
                     std::optional<SystemError> reason) {
    // The path is copied, so the failure may outlive the caller's string. The detail stays empty;
    // a rename failure needs it filled in afterwards, as writeBack does.
    return Failure{state, std::string(shownPath), std::move(reason)};
}

int tellSetupFailure(SetupConsole& console, const Failure& failure) {
    const std::string& path = failure.path;
    switch (failure.state) {
        case kFileNotOpened:
            writeDialogue(console, "Cannot open: " + ansi::bright(path) + "\n");
            tellWhy(console, failure);
            return kReadFailureExitCode;
        case kFileNotCreated:
            writeDialogue(console, "Cannot open " + visibleControls(path) + "\n");
            break;
        // A failed read of an opened file leaves by the shared end below, so it gives 255, not the
        // 1 of a file that could not be opened.
        case kFileNotRead:
            writeDialogue(console, "Cannot read " + visibleControls(path) + "\n");
            break;
        case kFileNotWritten:
            writeDialogue(console, "Cannot write " + visibleControls(path) + "\n");
            break;
        case kFileNotRenamed:
            writeDialogue(console, "Cannot rename " + visibleControls(path) + " to " +
                                       visibleControls(failure.detail) + "\n");
            break;
        // Returns directly, without tellWhy: the two lines already give the reason.
        case kDirectoryInUse:
            clearDialogue(console);
            writeDialogue(console, "\aAnother setup is running in " + ansi::bright(path) + ".\n");
            writeDialogue(console,
                          "Only one at a time can change its ZAVI.CFG; nothing was changed.\n");
            return kReadFailureExitCode;
        default:
            break;
    }
    tellWhy(console, failure);
    return kWriteFailureExitCode;
}

// The size travels as text in the detail: 60 by 20 becomes "60 columns and 20 rows", which fits
// into the middle of the sentence told on standard error.
Failure terminalTooSmall(const TerminalSize& size) {
    return Failure{
        kTerminalTooSmall, std::string(), std::nullopt,
        std::to_string(size.columns) + " columns and " + std::to_string(size.rows) + " rows"};
}

int tellSetupFailure(Platform& platform, const Failure& failure) {
    platform.writeStandardError("zavicfg: this terminal has " + failure.detail +
                                "; zavicfg needs at least " + std::to_string(kScreenColumns) +
                                " columns and " + std::to_string(kScreenRows) + " rows.\n");
    return kSetupTerminalTooSmall;
}

}  // namespace zavi
