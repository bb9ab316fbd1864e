// Options, operands and exit codes of zavi-view, in the GNU manner.
#include "viewer/view_command.h"

#include <optional>
#include <string_view>

#include "common/version.h"
#include "viewer/bulletin_view.h"

namespace zavi {

namespace {

constexpr std::string_view kHelp =
    "Usage: zavi-view [OPTION]... FILE\n"
    "Show a zavi bulletin (SFNOD<node>.BBS or SFNOD<node>.CLR) in the terminal\n"
    "as a caller of the board sees it.\n"
    "\n"
    "Code page 437 is shown in the terminal's character set and the ANSI colours\n"
    "are passed through. The host's control bytes work as on the board: 0x0C\n"
    "clears the screen, 0x03 is not shown, and 0x10 pauses with a prompt until a\n"
    "key is pressed, when standard input and output are a terminal. The colours\n"
    "are reset at the end. FILE is found whatever the letter case of its name.\n"
    "\n"
    "  -n, --no-pause   do not stop at the pauses\n"
    "      --help       display this help and exit\n"
    "      --version    output version information and exit\n"
    "\n"
    "Exit status: 0 when the bulletin was shown, 1 when FILE could not be read,\n"
    "2 when the command line was wrong.\n"
    "See zavi-view(1).\n";

std::string versionText() {
    return gnuVersionText("zavi-view");
}

int usageError(std::string& diagnostics, const std::string& problem) {
    diagnostics += "zavi-view: " + problem + "\n";
    diagnostics += "Try 'zavi-view --help' for more information.\n";
    return kViewUsageError;
}

}  // namespace

int runViewer(Platform& platform, const std::vector<std::string>& arguments,
              std::string& diagnostics) {
    ViewOptions options;
    std::optional<std::string> file;
    bool operandsOnly = false;
    for (const std::string& argument : arguments) {
        const bool isOption = !operandsOnly && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            if (file) {
                return usageError(diagnostics, "extra operand '" + argument + "'");
            }
            file = argument;
        } else if (argument == "--") {
            operandsOnly = true;
        } else if (argument == "--help") {
            platform.writeStdout(kHelp);
            return kViewShown;
        } else if (argument == "--version") {
            platform.writeStdout(versionText());
            return kViewShown;
        } else if (argument == "--no-pause") {
            options.pauses = false;
        } else if (argument.starts_with("--")) {
            return usageError(diagnostics, "unrecognized option '" + argument + "'");
        } else {
            for (char letter : argument.substr(1)) {
                if (letter != 'n') {
                    return usageError(diagnostics,
                                      std::string("invalid option -- '") + letter + "'");
                }
                options.pauses = false;
            }
        }
    }
    if (!file) {
        return usageError(diagnostics, "missing file operand");
    }
    // A path from the command line is the system's own: used as it stands.
    if (!viewBulletin(platform, *file, options)) {
        diagnostics += "zavi-view: cannot read '" + *file +
                       "': it is missing, not a regular file, or not readable\n";
        return kViewFileUnreadable;
    }
    return kViewShown;
}

}  // namespace zavi
