// Options, operands and exit codes of zavi-view, in the GNU manner.
#include "viewer/view_command.h"

#include <optional>
#include <string_view>

#include "common/command_line.h"
#include "common/status.h"
#include "common/version.h"
#include "platform/refusal.h"
#include "viewer/bulletin_view.h"

namespace zavi {

namespace {

// Printed as it stands by runViewer, so it has to be kept in step by hand with kOptions, the
// character set names listed in parseCommandLine's error, and the three exit codes in
// view_command.h.
constexpr std::string_view kHelp =
    "Usage: zavi-view [OPTION]... FILE\n"
    "Show a zavi bulletin (SFNOD<node>.BBS or SFNOD<node>.CLR) in the terminal\n"
    "as a caller of the board sees it.\n"
    "\n"
    "Code page 437 is shown in the terminal's character set: UTF-8, or where the\n"
    "locale's is not UTF-8, ASCII stand-ins (\"+ - | #\" for lines and blocks,\n"
    "letters without their marks, \"?\" for the rest). The ANSI colours are passed\n"
    "through; no other control sequence of the file reaches the terminal. The\n"
    "host's control bytes work as on the board: 0x0C clears the screen, 0x03 is\n"
    "not shown, and 0x10 pauses with a prompt until a key is pressed, when\n"
    "standard input and output are a terminal. The colours are reset at the end.\n"
    "FILE is found whatever the letter case of its name, and is read piece by\n"
    "piece, whatever its size.\n"
    "\n"
    "  -n, --no-pause         do not stop at the pauses\n"
    "      --charset=CHARSET  the terminal's character set: locale (the default:\n"
    "                         ZAVI_CHARSET, else UTF-8 in a UTF-8 locale and\n"
    "                         ASCII in any other, C and POSIX too), utf-8,\n"
    "                         ascii, or cp437 for a terminal that shows code\n"
    "                         page 437 itself\n"
    "      --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "Exit status: 0 when the bulletin was shown, 1 when FILE could not be read,\n"
    "2 when the command line was wrong.\n"
    "See zavi-view(1).\n";

std::string versionText() {
    return gnuVersionText("zavi-view");
}

// Help and version are requests, not failures: they go to standard output and end with kViewShown.
enum class Request { kView, kHelp, kVersion };

// The defaults describe a plain view. `file` is filled in only when the request is still kView
// after all options are read; for help and version it stays empty and must not be opened.
struct ViewCommand {
    Request request = Request::kView;
    ViewOptions options;
    std::string file;
};

// A command line that cannot be run: what is wrong with it.
Failure usageError(std::string problem) {
    // No file is involved yet, so the path is empty and there is no system reason. The problem
    // travels in `detail`, which tell() prints for this state alone.
    return Failure{kBadCommandLine, std::string(), std::nullopt, std::move(problem)};
}

// Long name, short letter (0 for none), and whether the option takes a value. The names are
// matched again as strings in parseCommandLine: an entry added here without a branch there would
// be accepted and do nothing.
const std::vector<OptionSpec> kOptions = {
    {"no-pause", 'n', false},
    {"charset", 0, true},
    {"help", 0, false},
    {"version", 0, false},
};

// The options and the operand. A --help or --version given before a mistake
// is still answered, as the options are taken in the order given. Fails with
// kBadCommandLine.
Result<ViewCommand> parseCommandLine(const std::vector<std::string>& arguments) {
    const ParsedArguments parsed = parseArguments(arguments, kOptions);
    ViewCommand command;
    for (const GivenOption& option : parsed.options) {
        if (option.name == "help") {
            command.request = Request::kHelp;
            // Leaves before the parse error and the operands are looked at, so "--help a b" prints
            // the help. "--charset=bad --help" is still a usage error, because the charset is met
            // first.
            return command;
        }
        if (option.name == "version") {
            command.request = Request::kVersion;
            return command;
        }
        if (option.name == "no-pause") {
            command.options.pauses = false;
        } else if (option.name == "charset") {
            // Each --charset is checked as it is met: of several valid ones the last wins, but one
            // invalid value fails the command even if a valid one follows.
            const auto charset = chosenCharset(option.value);
            if (!charset) {
                return usageError("invalid character set '" + option.value +
                                  "' for --charset: locale, utf-8, cp437 or ascii");
            }
            command.options.charset = *charset;
        }
    }
    // Looked at only after the loop; testing it earlier would let a later mistake hide a --help
    // given before it.
    if (!parsed.error.empty()) {
        return usageError(parsed.error);
    }
    // For "a.bbs b.bbs c.bbs" the message names b.bbs, the first operand too many.
    if (parsed.operands.size() > 1) {
        return usageError("extra operand '" + parsed.operands[1] + "'");
    }
    if (parsed.operands.empty()) {
        return usageError("missing file operand");
    }
    command.file = parsed.operands.front();
    return command;
}

// What zavi-view says of a failure, on standard error; the exit code.
int tell(Platform& platform, const Failure& failure) {
    // A file the platform refused names the link it refused and whose it is.
    const Refusal* refusal = refusalOf(failure);
    // The most specific explanation wins: a refusal, then the reason carried by the failure, then
    // a general phrase. A usage error does not use it.
    const std::string reason = refusal          ? refusalText(*refusal, refusal->path)
                               : failure.reason ? failure.reason->text
                                                : "it cannot be read";
    switch (failure.state) {
        case kBadCommandLine:
            platform.writeStandardError("zavi-view: " + failure.detail + "\n" +
                                        helpHint("zavi-view"));
            return kViewUsageError;
        case kBulletinNotOpened:
            platform.writeStandardError("zavi-view: cannot read '" + failure.path + "': " + reason +
                                        "\n");
            return kViewFileUnreadable;
        default:
            break;
    }
    // Every state not named in the switch ends here, so a new failure state that can arise before
    // anything is shown needs a case of its own, or the message will claim a partial view.
    platform.writeStandardError("zavi-view: cannot read '" + failure.path +
                                "' to its end: " + reason + "; it was shown up to there\n");
    return kViewFileUnreadable;
}

}  // namespace

int runViewer(Platform& platform, const std::vector<std::string>& arguments) {
    const Result<ViewCommand> command = parseCommandLine(arguments);
    if (!command) {
        return tell(platform, command.error());
    }
    if (command->request == Request::kHelp) {
        platform.writeStdout(kHelp);
        return kViewShown;
    }
    if (command->request == Request::kVersion) {
        platform.writeStdout(versionText());
        return kViewShown;
    }
    // A path from the command line is the system's own: used as it stands.
    if (const Status viewed = viewBulletin(platform, command->file, command->options); !viewed) {
        // Part of the bulletin may already be on the terminal by now; the exit code is 1 either
        // way, and only the message tells the two cases apart.
        return tell(platform, viewed.error());
    }
    return kViewShown;
}

}  // namespace zavi
