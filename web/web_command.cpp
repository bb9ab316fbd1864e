/*
 * Turns a zavi-web command line into options, finds the ZAVI.CFG to read, and writes the page, the
 * fragment and the JSON document from one reading of the board. Parsing comes first; runWebCommand
 * then makes the passes itself or hands options and sources to watchAndWrite, which calls back
 * into firstWebPass and writeWebFiles. A pass keeps nothing for the next one: its needs come in as
 * WebOptions and WebSources, and what went wrong goes out as Failure values in a WebPass. It
 * prints nothing itself, so its caller decides which failures are told.
 */
#include "web/web_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>
#include <string_view>

#include "common/command_line.h"
#include "common/config.h"
#include "common/text.h"
#include "common/version.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "web/html_page.h"
#include "web/json_document.h"
#include "web/web_watch.h"

namespace zavi {

namespace {

constexpr std::string_view kProgram = "zavi-web";

// An option lives in three places, here, in kOptions and in takeOption. The ranges and exit codes
// in this text are written out by hand, so a change to one has to be carried over.
constexpr std::string_view kHelp =
    "Usage: zavi-web [OPTION]... --html FILE | --fragment FILE | --json FILE\n"
    "Write who is on line on a zavi board as a web page and as a JSON document,\n"
    "from the host's files that the zavi generator reads: the rows of the bulletin,\n"
    "as a caller of the given security level sees them. No bulletin, speed file or\n"
    "drop file is written or needed.\n"
    "\n"
    "  -c, --config=FILE    the ZAVI.CFG to use (default: the one beside the zavi\n"
    "                       that the PATH leads to, as the shell finds it)\n"
    "      --html=FILE      write the web page to FILE\n"
    "      --fragment=FILE  write the list alone, with its style, for a site's page\n"
    "      --json=FILE      write the JSON document to FILE\n"
    "  -l, --level=N        the security level of the viewer (default 0, a visitor\n"
    "                       who is not logged on)\n"
    "      --hide-idle      leave the nodes without a caller out of the page\n"
    "      --live=SECONDS   make the page read the JSON document every SECONDS\n"
    "                       seconds and update its rows in place (needs --json)\n"
    "  -r, --refresh=SECONDS  make the page reload itself every SECONDS seconds\n"
    "      --stylesheet=URL  link the site's style sheet URL from the page\n"
    "      --id-prefix=PREFIX  begin the ids of the page and the fragment with\n"
    "                       PREFIX- (PREFIX-title, PREFIX-node-N, ...), so that\n"
    "                       two boards' fragments can share a page\n"
    "  -w, --watch          stay running and write the files again whenever the\n"
    "                       host's files or ZAVI.CFG change (at most once a second)\n"
    "                       and at least once a minute, trying a failed pass again\n"
    "                       on its own; SIGTERM or SIGINT ends it\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "Each file is replaced whole (written beside it, then renamed), keeping its\n"
    "mode. Relative directories in ZAVI.CFG are taken from the current directory,\n"
    "as the generator takes them from the host's directory.\n"
    "\n"
    "Exit status: 0 when the files were written (with --watch: when it was ended\n"
    "by SIGTERM or SIGINT), 1 when a file could not be read or written, 2 when\n"
    "the command line was wrong.\n"
    "See zavi-web(1).\n";

std::string versionText() {
    return gnuVersionText(kProgram);
}

// A whole decimal number from `lowest` to `highest`.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    // from_chars skips no blanks, takes no plus sign and stops at the first character that does
    // not fit. Comparing end with the end of the text is what refuses "10s", which would otherwise
    // read as 10. A number too large for int comes back as an error, not as a wrapped value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

// Each entry holds the long name, the short letter (0 for none) and whether a value follows. A
// name added here without a branch in takeOption would pass through it with neither effect nor
// error.
const std::vector<OptionSpec> kOptions = {
    {"config", 'c', true},   {"html", 0, true},       {"fragment", 0, true}, {"json", 0, true},
    {"level", 'l', true},    {"hide-idle", 0, false}, {"live", 0, true},     {"refresh", 'r', true},
    {"stylesheet", 0, true}, {"watch", 'w', false},   {"help", 0, false},    {"version", 0, false},
    {"id-prefix", 0, true},
};

// Takes one option, other than --help and --version, into `options`: what
// is wrong with its value, or nothing.
std::optional<std::string> takeOption(const GivenOption& option, WebOptions& options) {
    // Values are stored as they are met, so an option given twice keeps the later one. A refused
    // value can leave the options partly filled; runWebCommand looks at the error before it uses
    // them.
    const std::string_view name = option.name;
    const std::string& value = option.value;
    if (name == "watch") {
        options.watch = true;
    } else if (name == "hide-idle") {
        options.hideIdle = true;
    } else if (name == "config") {
        options.configPath = value;
    } else if (name == "html") {
        options.htmlPath = value;
    } else if (name == "fragment") {
        options.fragmentPath = value;
    } else if (name == "json") {
        options.jsonPath = value;
    } else if (name == "stylesheet") {
        if (!stylesheetSource(value)) {
            return "invalid style sheet URL '" + value +
                   "': an http or https URL or a path on the page's own site, "
                   "without blanks, quotes, backslashes, '&', '<', '>', ';' or ','";
        }
        options.stylesheet = value;
    } else if (name == "id-prefix") {
        if (!isIdPrefix(value)) {
            return "invalid id prefix '" + value +
                   "': a letter, then letters, digits, '-' or '_', " +
                   std::to_string(kIdPrefixLimit) + " characters at most";
        }
        options.idPrefix = value;
    } else if (name == "live") {
        // A day at the longest: a browser's timer holds no more than about
        // 24 days.
        options.liveSeconds = wholeNumber(value, 1, 86400);
        if (!options.liveSeconds) {
            return "invalid live time '" + value + "': a whole number of seconds from 1 to 86400";
        }
    } else if (name == "level") {
        // Read as an int and held to the int16_t range first, so the cast below cannot change the
        // number: 32768 is refused instead of turning into -32768.
        const std::optional<int> level =
            wholeNumber(value, std::numeric_limits<std::int16_t>::min(),
                        std::numeric_limits<std::int16_t>::max());
        if (!level) {
            return "invalid security level '" + value + "': a whole number from -32768 to 32767";
        }
        options.level = static_cast<std::int16_t>(*level);
    } else if (name == "refresh") {
        options.refreshSeconds = wholeNumber(value, 1, std::numeric_limits<int>::max());
        if (!options.refreshSeconds) {
            return "invalid refresh time '" + value + "': a whole number of seconds, 1 or more";
        }
    }
    return std::nullopt;
}

// What is wrong with the options taken together, or nothing.
std::optional<std::string> combinationProblem(const WebOptions& options) {
    if (!options.htmlPath && !options.fragmentPath && !options.jsonPath) {
        return "nothing to write: give --html FILE, --fragment FILE, --json FILE or several";
    }
    // A fragment does not stand in for the page here: --live with only --fragment and --json is
    // refused.
    if (options.liveSeconds && (!options.htmlPath || !options.jsonPath)) {
        return "--live needs --html FILE and --json FILE: the page reads the document";
    }
    if (options.liveSeconds && options.refreshSeconds) {
        return "--live and --refresh do not go together: a live page updates itself in place";
    }
    return std::nullopt;
}

// ZAVI.CFG beside the generator, found the way the setup program finds the
// generator. The generator looks for its configuration beside its real
// file, after links (the system gives it its own path so), so a link on the
// PATH (/usr/bin/zavi to /usr/lib/zavi/zavi) leads to the file's directory.
std::optional<std::string> configBesideGenerator(Platform& platform) {
    std::optional<std::string> generator = findGenerator(platform);
    if (!generator) {
        return std::nullopt;
    }
    // When the links cannot be resolved, ZAVI.CFG is looked for beside the generator's path as it
    // was found.
    return hostPathBeside(platform.canonicalPath(*generator).value_or(*generator), "ZAVI.CFG");
}

// The directory of a host path, after links; the path's own directory part
// when it cannot be resolved.
std::string directoryOf(Platform& platform, const std::string& path) {
    // Only the directory is resolved, not the file: the address is worked out before the first
    // pass has written anything, so neither the page nor the document need exist yet.
    const std::string directory = hostDirectoryPart(path);
    return platform.canonicalPath(directory).value_or(directory);
}

// A path's parts between its slashes, "." parts left out.
std::vector<std::string> pathParts(std::string_view path) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, slash - at);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        at = slash + 1;
    }
    return parts;
}

// A path part in a URL: everything but letters, digits and "-._~" escaped.
std::string urlPart(std::string_view part) {
    std::string url;
    for (char byte : part) {
        // isalnum is undefined for negative values other than EOF, and a plain char above 127 may
        // be negative. The cast also holds the escape to two digits: byte 0xE9 becomes %E9, a
        // blank %20.
        const auto value = static_cast<unsigned char>(byte);
        if (std::isalnum(value) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            url += byte;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", value);
            url += escape;
        }
    }
    return url;
}

// The address of the JSON document as the page finds it: the document's
// path relative to the page's directory, as a URL.
std::string jsonUrlFromPage(Platform& platform, const std::string& page,
                            const std::string& document) {
    const std::vector<std::string> from = pathParts(directoryOf(platform, page));
    std::vector<std::string> to = pathParts(directoryOf(platform, document));
    to.push_back(hostNamePart(document));
    std::size_t common = 0;
    // Counts the leading directories that both paths share. The bound common + 1 keeps the
    // document's own name out of the comparison, so that name is left for the URL even when a page
    // directory is called the same.
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) {
        ++common;
    }
    std::string url;
    // One step up for each page directory that is not shared. With the page in /srv/www/board and
    // the document at /srv/www/data/who is.json, common is 2 and the result is
    // "../data/who%20is.json".
    for (std::size_t index = common; index < from.size(); ++index) {
        url += "../";
    }
    for (std::size_t index = common; index < to.size(); ++index) {
        url += urlPart(to[index]) + (index + 1 < to.size() ? "/" : "");
    }
    return url;
}

PageOptions pageOptions(Platform& platform, const WebOptions& options) {
    PageOptions page;
    page.refreshSeconds = options.refreshSeconds;
    page.stylesheetUrl = options.stylesheet;
    page.hideIdle = options.hideIdle;
    page.idPrefix = options.idPrefix;
    // combinationProblem ensures both paths for a parsed command line, but writeWebFiles can be
    // called with options made elsewhere, and dereferencing an empty optional is undefined.
    if (options.liveSeconds && options.htmlPath && options.jsonPath) {
        page.live = LiveUpdates{*options.liveSeconds,
                                jsonUrlFromPage(platform, *options.htmlPath, *options.jsonPath)};
    }
    return page;
}

}  // namespace

// Reports one mistake at a time: the first refused value, then what parseArguments found wrong,
// then an operand, then a bad combination, which can only be judged once the options are all in.
// So "--level=x --help" is an error, while "--help --level=x" shows the help.
WebCommandLine parseWebCommandLine(const std::vector<std::string>& arguments) {
    WebCommandLine line;
    const ParsedArguments parsed = parseArguments(arguments, kOptions);
    // In the order given, so that a --help or --version before a mistake is
    // still answered.
    for (const GivenOption& option : parsed.options) {
        if (option.name == "help" || option.name == "version") {
            line.request = option.name == "help" ? WebRequest::kHelp : WebRequest::kVersion;
            return line;
        }
        if (std::optional<std::string> problem = takeOption(option, line.options)) {
            line.error = std::move(*problem);
            return line;
        }
    }
    if (!parsed.error.empty()) {
        line.error = parsed.error;
    } else if (!parsed.operands.empty()) {
        line.error = "unexpected operand '" + parsed.operands.front() + "'";
    } else if (std::optional<std::string> problem = combinationProblem(line.options)) {
        line.error = std::move(*problem);
    }
    return line;
}

WebPass writeWebFiles(Platform& platform, const WebOptions& options, const WebSources& sources) {
    WebPass pass;
    // Read once for all the files, so that they agree with one another. On failure workDirectory
    // stays empty, which tells followWorkDirectory to leave the watch as it is.
    const Result<WebBoard> board = readWebBoard(platform, sources);
    if (!board) {
        pass.failures.push_back(board.error());
        return pass;
    }
    pass.workDirectory = board->workDirectory;
    // Tested before anything is replaced, so the files of an earlier pass stay in place. The work
    // directory is already set, so the watch can still follow it.
    if (!board->configWhole) {
        // Each node adds two lines to the fixed part: three nodes make six more.
        const std::size_t nodes = board->rows.size();
        pass.failures.push_back(Failure{kConfigUnfinished, sources.configPath, std::nullopt,
                                        "the " + std::to_string(kFixedPartLines + 2 * nodes) +
                                            " lines of its " + std::to_string(nodes) +
                                            (nodes == 1 ? " node" : " nodes")});
        return pass;
    }
    auto replace = [&](const std::optional<std::string>& path, const std::string& bytes) {
        if (!path) {
            return;
        }
        // A failed replacement is noted and the next file still tried, so a pass can leave some
        // files new and others old, with up to three failures.
        if (const SystemStatus replaced = platform.replaceFile(*path, bytes); !replaced) {
            pass.failures.push_back(Failure{kWebFileNotWritten, *path, replaced.error()});
        }
    };
    const PageOptions page = pageOptions(platform, options);
    if (options.htmlPath) {
        replace(options.htmlPath, htmlPage(*board, page));
    }
    if (options.fragmentPath) {
        replace(options.fragmentPath, htmlFragment(*board, page));
    }
    if (options.jsonPath) {
        replace(options.jsonPath, jsonDocument(*board));
    }
    return pass;
}

// Only an unfinished ZAVI.CFG is tried again; a pass with another outcome is returned at once.
// Waits of 1000 up to a limit of 10000 milliseconds make at most ten waits and eleven passes, and
// the last pass is returned even when still unfinished. The limit counts the waits alone, not the
// time the passes take.
std::optional<WebPass> firstWebPass(Platform& platform, const WebOptions& options,
                                    const WebSources& sources,
                                    const std::function<bool(int)>& wait) {
    WebPass pass = writeWebFiles(platform, options, sources);
    for (int waited = 0;
         foundConfigUnfinished(pass) && waited < kUnfinishedConfigLongestWaitMilliseconds;
         waited += kUnfinishedConfigRetryMilliseconds) {
        if (!wait(kUnfinishedConfigRetryMilliseconds)) {
            return std::nullopt;
        }
        pass = writeWebFiles(platform, options, sources);
    }
    return pass;
}

// writeWebFiles returns at once with this single failure, so it does not stand beside another. The
// size test also keeps front() from being called on the empty list of a good pass, which is
// undefined.
bool foundConfigUnfinished(const WebPass& pass) {
    return pass.failures.size() == 1 && pass.failures.front().state == kConfigUnfinished;
}

void tellWeb(Platform& platform, std::string_view text) {
    platform.writeStandardError(std::string(kProgram) + ": " + std::string(text) + "\n");
}

void tellWeb(Platform& platform, const Failure& failure) {
    tellWeb(platform, webFailureText(failure));
}

int runWebCommand(Platform& platform, DirectoryWatcher& watcher,
                  const std::vector<std::string>& arguments) {
    const WebCommandLine line = parseWebCommandLine(arguments);
    // The error has to be looked at before the request, which is still kRun after a mistake and
    // would start a pass.
    if (!line.error.empty()) {
        tellWeb(platform, line.error);
        platform.writeStandardError(helpHint(kProgram));
        return kWebUsageError;
    }
    if (line.request == WebRequest::kHelp) {
        platform.writeStdout(kHelp);
        return kWebDone;
    }
    if (line.request == WebRequest::kVersion) {
        platform.writeStdout(versionText());
        return kWebDone;
    }
    const WebOptions& options = line.options;

    WebSources sources;
    sources.viewerLevel = options.level;
    if (options.configPath) {
        sources.configPath = *options.configPath;
    } else if (std::optional<std::string> beside = configBesideGenerator(platform)) {
        sources.configPath = *beside;
    } else {
        tellWeb(platform, Failure{kConfigNotFound, std::string()});
        return kWebFailed;
    }

    if (options.watch) {
        return watchAndWrite(platform, watcher, options, sources);
    }
    // This wait returns true each time, so firstWebPass gives a pass and the dereferences below
    // hold.
    const std::optional<WebPass> pass =
        firstWebPass(platform, options, sources, [&](int milliseconds) {
            platform.sleepMilliseconds(milliseconds);
            return true;
        });
    for (const Failure& failure : pass->failures) {
        tellWeb(platform, failure);
    }
    // One failure is enough for kWebFailed, even when other files were replaced.
    return pass->failures.empty() ? kWebDone : kWebFailed;
}

}  // namespace zavi
