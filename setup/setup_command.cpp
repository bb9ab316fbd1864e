// The command line of zavicfg: the two GNU options alone, the terminal's
// size, then the dialogue.
#include "setup/setup_command.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "common/version.h"
#include "platform/text_screen.h"
#include "setup/dialogue.h"

namespace zavi {

namespace {

constexpr std::string_view kHelp =
    "Usage: zavicfg\n"
    "Create or change ZAVI.CFG, the configuration of the zavi bulletin generator,\n"
    "in a dialogue at the terminal, with a preview of the colour bulletin.\n"
    "\n"
    "zavicfg looks for zavi in the current directory and on the PATH and offers\n"
    "the directory of its real file, where zavi reads ZAVI.CFG; the previous\n"
    "ZAVI.CFG is kept as ZAVI.OLD. It needs a terminal of at least 80 columns\n"
    "and 25 rows that shows ANSI colours. It takes no arguments but these, each\n"
    "alone:\n"
    "\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "Exit status: 0 when the setup was finished (or left at its first question,\n"
    "or the help or version shown), 1 when a file could not be read, the input\n"
    "ended early, another setup is running in the directory or the terminal is\n"
    "too small, 255 when a file could not be created, written or renamed.\n"
    "See zavicfg(1) and zavi.cfg(5).\n";

}  // namespace

int runSetupCommand(Platform& platform, const std::vector<std::string>& arguments) {
    // The one argument --help or --version: anything else, a mistake
    // included, is no request, and the dialogue runs as without it.
    const ParsedArguments parsed =
        parseArguments(arguments, {{"help", 0, false}, {"version", 0, false}});
    if (arguments.size() == 1 && parsed.error.empty() && parsed.options.size() == 1) {
        const bool help = parsed.options.front().name == "help";
        platform.writeStdout(help ? std::string(kHelp) : gnuVersionText("zavicfg"));
        return 0;
    }
    // Drawn on a smaller terminal, the banner and the dialogue region would
    // wrap and scroll into each other.
    if (const std::optional<TerminalSize> size = platform.terminalSize();
        size && (size->columns < kScreenColumns || size->rows < kScreenRows)) {
        return tellSetupFailure(platform, terminalTooSmall(*size));
    }
    return runSetup(platform);
}

}  // namespace zavi
