#include "web/web_command.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <string_view>

#include "common/config.h"
#include "common/text.h"
#include "common/version.h"
#include "platform/dos_files.h"
#include "platform/write_refusal.h"
#include "web/html_page.h"
#include "web/json_document.h"

namespace zavi {

namespace {

constexpr std::string_view kProgram = "zavi-web";

constexpr std::string_view kHelp =
    "Usage: zavi-web [OPTION]... --html FILE | --json FILE\n"
    "Write who is on line on a zavi board as a web page and as a JSON document,\n"
    "from the host's files that the zavi generator reads: the rows of the bulletin,\n"
    "as a caller of the given security level sees them. No bulletin, speed file or\n"
    "drop file is written or needed.\n"
    "\n"
    "  -c, --config=FILE    the ZAVI.CFG to use (default: the one beside the zavi\n"
    "                       found in the current directory or on the PATH)\n"
    "      --html=FILE      write the web page to FILE\n"
    "      --json=FILE      write the JSON document to FILE\n"
    "  -l, --level=N        the security level of the viewer (default 0, a visitor\n"
    "                       who is not logged on)\n"
    "  -r, --refresh=SECONDS  make the page reload itself every SECONDS seconds\n"
    "  -w, --watch          stay running and write the files again whenever the\n"
    "                       host's files or ZAVI.CFG change, at most once a second;\n"
    "                       SIGTERM or SIGINT ends it\n"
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

// A line for `errors`.
std::string message(std::string_view text) {
    return std::string(kProgram) + ": " + std::string(text);
}

struct UsageError {
    std::string problem;
};

// A whole decimal number from `lowest` to `highest`.
std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

enum class Request { kRun, kHelp, kVersion };

struct CommandLine {
    Request request = Request::kRun;
    WebOptions options;
};

// The options of the command line, GNU style: --name=VALUE or --name VALUE,
// -x VALUE or -xVALUE, -- before operands (of which there are none).
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    WebOptions& options = line.options;
    struct Option {
        std::string_view name;
        char letter;
        bool takesValue;
    };
    static constexpr Option kOptions[] = {
        {"config", 'c', true},  {"html", 0, true},     {"json", 0, true},  {"level", 'l', true},
        {"refresh", 'r', true}, {"watch", 'w', false}, {"help", 0, false}, {"version", 0, false},
    };
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--") {
            if (index + 1 < arguments.size()) {
                throw UsageError{"unexpected operand '" + arguments[index + 1] + "'"};
            }
            break;
        }
        const Option* option = nullptr;
        std::optional<std::string> value;
        if (argument.starts_with("--")) {
            const std::size_t equals = argument.find('=');
            const std::string_view name = std::string_view(argument).substr(2, equals - 2);
            for (const Option& candidate : kOptions) {
                if (candidate.name == name) {
                    option = &candidate;
                }
            }
            if (!option) {
                throw UsageError{"unrecognized option '" + argument + "'"};
            }
            if (equals != std::string::npos) {
                if (!option->takesValue) {
                    throw UsageError{"option '--" + std::string(name) +
                                     "' doesn't allow an argument"};
                }
                value = argument.substr(equals + 1);
            }
        } else if (argument.size() > 1 && argument[0] == '-') {
            for (const Option& candidate : kOptions) {
                if (candidate.letter != 0 && candidate.letter == argument[1]) {
                    option = &candidate;
                }
            }
            if (!option) {
                throw UsageError{std::string("invalid option -- '") + argument[1] + "'"};
            }
            if (argument.size() > 2) {
                if (!option->takesValue) {
                    throw UsageError{"invalid option -- '" + argument.substr(1) + "'"};
                }
                value = argument.substr(2);
            }
        } else {
            throw UsageError{"unexpected operand '" + argument + "'"};
        }
        if (option->takesValue && !value) {
            if (index + 1 >= arguments.size()) {
                throw UsageError{"option '--" + std::string(option->name) +
                                 "' requires an argument"};
            }
            value = arguments[++index];
        }
        const std::string_view name = option->name;
        if (name == "help") {
            line.request = Request::kHelp;
            return line;
        }
        if (name == "version") {
            line.request = Request::kVersion;
            return line;
        }
        if (name == "watch") {
            options.watch = true;
        } else if (name == "config") {
            options.configPath = *value;
        } else if (name == "html") {
            options.htmlPath = *value;
        } else if (name == "json") {
            options.jsonPath = *value;
        } else if (name == "level") {
            const std::optional<int> level =
                wholeNumber(*value, std::numeric_limits<std::int16_t>::min(),
                            std::numeric_limits<std::int16_t>::max());
            if (!level) {
                throw UsageError{"invalid security level '" + *value +
                                 "': a whole number from -32768 to 32767"};
            }
            options.level = static_cast<std::int16_t>(*level);
        } else if (name == "refresh") {
            options.refreshSeconds = wholeNumber(*value, 1, std::numeric_limits<int>::max());
            if (!options.refreshSeconds) {
                throw UsageError{"invalid refresh time '" + *value +
                                 "': a whole number of seconds, 1 or more"};
            }
        }
    }
    if (!options.htmlPath && !options.jsonPath) {
        throw UsageError{"nothing to write: give --html FILE, --json FILE or both"};
    }
    return line;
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
    const std::string real = platform.canonicalPath(*generator).value_or(*generator);
    const std::size_t slash = real.find_last_of('/');
    return (slash == std::string::npos ? std::string() : real.substr(0, slash + 1)) + "ZAVI.CFG";
}

// A file as found on disk, after links: where changes to it show.
std::string fileOnDisk(Platform& platform, const std::string& path) {
    const std::string found = matchLetterCase(platform, path).value_or(path);
    return platform.canonicalPath(found).value_or(found);
}

struct WatchedFiles {
    std::vector<std::string> directories;  // 0: the work directory, 1: ZAVI.CFG's directory
    std::string configName;

    bool operator==(const WatchedFiles&) const = default;
};

WatchedFiles watchedFiles(Platform& platform, const std::string& configPath,
                          const std::string& workDirectory) {
    const std::string config = fileOnDisk(platform, configPath);
    const std::size_t slash = config.find_last_of('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : config.substr(0, slash));
    return WatchedFiles{{workDirectory, directory},
                        slash == std::string::npos ? config : config.substr(slash + 1)};
}

// A speed file: ZAVI<node>.DAT.
bool isSpeedFile(std::string_view upperName) {
    if (!upperName.starts_with("ZAVI") || !upperName.ends_with(".DAT") || upperName.size() <= 8) {
        return false;
    }
    const std::string_view node = upperName.substr(4, upperName.size() - 8);
    return std::all_of(node.begin(), node.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a change touches what the rows are read from. The files are found
// whatever the letter case of their names; an empty name means that
// anything in that directory may have changed.
bool matters(const WatchReport& report, const WatchedFiles& files) {
    return std::any_of(report.changes.begin(), report.changes.end(), [&](const WatchedChange& c) {
        const std::string name = upperCase(c.name);
        if (c.name.empty()) {
            return true;
        }
        if (c.directory == 0) {
            return name == "SFWHOSON.DAT" || name == "SFUSERS.DAT" || isSpeedFile(name);
        }
        return name == upperCase(files.configName);
    });
}

std::string bothDirectories(const WatchedFiles& files) {
    return files.directories[0] + " and " + files.directories[1];
}

// After a pass that read the work directory `workDirectory` (empty: none):
// when ZAVI.CFG named another one than the watched one, it is watched from
// now on.
void followWorkDirectory(Platform& platform, const WebSources& sources,
                         const std::string& workDirectory, WatchedFiles& files,
                         std::unique_ptr<DirectoryWatch>& watch, std::ostream& errors) {
    if (workDirectory.empty()) {
        return;
    }
    WatchedFiles now = watchedFiles(platform, sources.configPath, workDirectory);
    if (now != files) {
        files = std::move(now);
        watch = platform.watchDirectories(files.directories);
        if (!watch) {
            errors << message("cannot watch " + bothDirectories(files) +
                              "; trying again every second")
                   << std::endl;
        }
    }
}

// One pass under the watch: its failures are reported and the files stay as
// the last good pass left them. ZAVI.CFG may now name another work
// directory, which is then the one watched.
void watchedPass(Platform& platform, const WebOptions& options, const WebSources& sources,
                 WatchedFiles& files, std::unique_ptr<DirectoryWatch>& watch,
                 std::ostream& errors) {
    std::string workDirectory;
    for (const std::string& failure : writeWebFiles(platform, options, sources, &workDirectory)) {
        errors << message(failure) << std::endl;
    }
    followWorkDirectory(platform, sources, workDirectory, files, watch, errors);
}

// Writes the files, then writes them again whenever what they are made from
// changes, until an end is requested. The watch is made before the first
// pass reads the host's files, so that no change after that read goes
// unseen. After
// each pass the changes of the next second are gathered before the next
// pass, so that passes come at most once a second however often the host
// writes; a change after a quiet second is written at once.
int watchAndWrite(Platform& platform, const WebOptions& options, const WebSources& sources,
                  std::ostream& errors) {
    // The end signals are taken over first: one that comes during the first
    // pass ends the program after it, with the files whole, as later.
    const std::unique_ptr<DirectoryWatch> endSignals = platform.watchDirectories({});
    const std::optional<std::string> work = webWorkDirectory(platform, sources.configPath);
    WatchedFiles files = watchedFiles(platform, sources.configPath, work.value_or(std::string()));
    std::unique_ptr<DirectoryWatch> watch =
        work ? platform.watchDirectories(files.directories) : nullptr;

    // A pass that fails says more about a missing directory than the watch.
    std::string workDirectory;
    const std::vector<std::string> failures =
        writeWebFiles(platform, options, sources, &workDirectory);
    for (const std::string& failure : failures) {
        errors << message(failure) << std::endl;
    }
    if (!failures.empty()) {
        return kWebFailed;
    }
    if (!watch) {
        errors << message("cannot watch " + bothDirectories(files)) << std::endl;
        return kWebFailed;
    }
    followWorkDirectory(platform, sources, workDirectory, files, watch, errors);
    bool justWritten = true;
    for (;;) {
        if (!watch) {
            // A watched directory went away. Until it can be watched again,
            // only the requests to end are waited for, a second at a time;
            // then the files are written at once, for what changed meanwhile.
            std::unique_ptr<DirectoryWatch> signalsOnly = platform.watchDirectories({});
            if (!signalsOnly) {
                platform.sleepMilliseconds(kWatchIntervalMilliseconds);
            } else if (signalsOnly->gatherFor(kWatchIntervalMilliseconds).endRequested) {
                return kWebDone;
            }
            watch = platform.watchDirectories(files.directories);
            if (watch) {
                errors << message("watching " + bothDirectories(files) + " again") << std::endl;
                watchedPass(platform, options, sources, files, watch, errors);
                justWritten = true;
            }
            continue;
        }
        const WatchReport report =
            justWritten ? watch->gatherFor(kWatchIntervalMilliseconds) : watch->waitForChange(-1);
        if (report.endRequested) {
            return kWebDone;
        }
        if (report.lost) {
            errors << message("lost the watch of " + bothDirectories(files) +
                              " (one was removed or moved away); trying again every second")
                   << std::endl;
            watch.reset();
            continue;
        }
        justWritten = matters(report, files);
        if (justWritten) {
            watchedPass(platform, options, sources, files, watch, errors);
        }
    }
}

}  // namespace

std::vector<std::string> writeWebFiles(Platform& platform, const WebOptions& options,
                                       const WebSources& sources, std::string* workDirectory) {
    const WebReading reading = readWebBoard(platform, sources);
    if (workDirectory) {
        *workDirectory = reading.board ? reading.board->workDirectory : std::string();
    }
    if (!reading.board) {
        return {reading.failure.file + ": " + reading.failure.problem};
    }
    std::vector<std::string> failures;
    auto replace = [&](const std::optional<std::string>& path, const std::string& bytes) {
        if (path && !platform.replaceFile(*path, bytes)) {
            const std::optional<WriteRefusal> refusal = platform.writeTarget(*path).refusal;
            failures.push_back(*path +
                               (refusal ? ": not written: " + refusalText(*refusal, refusal->path)
                                        : ": cannot be written: its directory is missing or not "
                                          "writable, the disk is full, or it is no regular file"));
        }
    };
    if (options.htmlPath) {
        replace(options.htmlPath, htmlPage(*reading.board, PageOptions{options.refreshSeconds}));
    }
    if (options.jsonPath) {
        replace(options.jsonPath, jsonDocument(*reading.board));
    }
    return failures;
}

int runWebCommand(Platform& platform, const std::vector<std::string>& arguments,
                  std::ostream& errors) {
    CommandLine line;
    try {
        line = parseCommandLine(arguments);
    } catch (const UsageError& usage) {
        errors << message(usage.problem) << "\n"
               << "Try 'zavi-web --help' for more information." << std::endl;
        return kWebUsageError;
    }
    if (line.request == Request::kHelp) {
        platform.writeStdout(kHelp);
        return kWebDone;
    }
    if (line.request == Request::kVersion) {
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
        errors << message(
                      "cannot find ZAVI.CFG: no zavi in the current directory or on the "
                      "PATH to look beside; name the file with --config FILE")
               << std::endl;
        return kWebFailed;
    }

    if (options.watch) {
        return watchAndWrite(platform, options, sources, errors);
    }
    const std::vector<std::string> failures = writeWebFiles(platform, options, sources);
    for (const std::string& failure : failures) {
        errors << message(failure) << std::endl;
    }
    return failures.empty() ? kWebDone : kWebFailed;
}

}  // namespace zavi
