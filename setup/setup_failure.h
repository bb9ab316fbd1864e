// How the setup program ends after a failure, and the one place where its
// failures become messages. A step that fails returns a Failure
// (common/status.h) with one of the states below and the file as the
// dialogue shows it; the dialogue tells it once, when the session ends
// (tellSetupFailure), and the program ends with its exit code. A terminal
// too small for the dialogue is told on standard error, before anything is
// drawn.
#pragma once

#include <optional>
#include <string_view>

#include "common/status.h"
#include "platform/platform.h"
#include "setup/console.h"

namespace zavi {

enum SetupError : int {
    kFileNotOpened = 1,  // a file to read: "Cannot open: \033[1;37m%s\033[0m\n", exit code 1
    kFileNotCreated,     // a file to write: "Cannot open %s\n", exit code 255
    kFileNotRead,        // a read of it failed: "Cannot read %s\n", exit code 255
    kFileNotWritten,     // writes to it were lost: "Cannot write %s\n", exit code 255
    kFileNotRenamed,     // "Cannot rename %s to %s\n" (the detail), exit code 255
    kDirectoryInUse,     // another setup holds the configuration directory, exit code 1
    kTerminalTooSmall,   // the terminal, whose size the detail gives, is smaller than the screen
};

// The exit code of a start on a terminal too small for the screen.
inline constexpr int kSetupTerminalTooSmall = 1;

// A failure of `state` about the file the dialogue shows as `shownPath`, for
// the reason the system gave.
Failure setupFailure(SetupError state, std::string_view shownPath,
                     std::optional<SystemError> reason = std::nullopt);

// Tells the failure on the dialogue: its line, then why, on a line of its
// own: the platform's refusal (what it refused, said as the system names
// it), else the system's reason. Returns the exit code.
int tellSetupFailure(SetupConsole& console, const Failure& failure);

// The failure of a terminal of `size`, smaller than the dialogue's screen of
// 80 columns and 25 rows.
Failure terminalTooSmall(const TerminalSize& size);

// Tells a failure that comes before the dialogue (kTerminalTooSmall) on
// standard error. Returns the exit code.
int tellSetupFailure(Platform& platform, const Failure& failure);

}  // namespace zavi
