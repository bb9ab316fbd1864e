// The command line of zavi-web, one pass over the board, and the watch that
// repeats the pass whenever the host's files change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_watch.h"
#include "platform/platform.h"
#include "web/web_board.h"
#include "web/web_failure.h"

namespace zavi {

inline constexpr int kWebDone = 0;
inline constexpr int kWebFailed = 1;      // a file could not be read or written
inline constexpr int kWebUsageError = 2;  // the command line was wrong

struct WebOptions {
    std::optional<std::string> configPath;  // host paths, as given
    std::optional<std::string> htmlPath;
    std::optional<std::string> fragmentPath;
    std::optional<std::string> jsonPath;
    std::int16_t level = 0;
    std::optional<int> refreshSeconds;
    std::optional<int> liveSeconds;         // needs htmlPath and jsonPath
    std::optional<std::string> stylesheet;  // a URL that stylesheetSource accepts
    std::optional<std::string> idPrefix;    // one that isIdPrefix accepts
    bool hideIdle = false;
    bool watch = false;
};

enum class WebRequest { kRun, kHelp, kVersion };

// What a command line asks for.
struct WebCommandLine {
    WebRequest request = WebRequest::kRun;
    WebOptions options;  // for kRun
    // What is wrong with the command line, naming the option; empty when
    // nothing is.
    std::string error;
};

// The command line of zavi-web, `arguments` without the program name:
// --help or --version when one of them comes before any mistake, the
// options and whether they go together otherwise.
WebCommandLine parseWebCommandLine(const std::vector<std::string>& arguments);

// A ZAVI.CFG whose lines for the rows do not all end with a line end is
// taken for one that a writer has not finished: nothing is made from it. It
// is read again this often; one that is still unfinished after the longest
// wait is a failure.
inline constexpr int kUnfinishedConfigRetryMilliseconds = 1000;
inline constexpr int kUnfinishedConfigLongestWaitMilliseconds = 10000;

// What one pass did.
struct WebPass {
    // What failed (web_failure.h), each naming its file; none when all went
    // well. A ZAVI.CFG that was unfinished (see above) is the one failure,
    // kConfigUnfinished, and nothing was written.
    std::vector<Failure> failures;
    // The work directory read from; empty when ZAVI.CFG could not be read.
    std::string workDirectory;
};

// The pass found ZAVI.CFG unfinished.
bool foundConfigUnfinished(const WebPass& pass);

// Reads the board and replaces the files that `options` name: the page,
// the fragment, then the JSON document (so that a live page that finds a
// new document finds the page of the same pass).
WebPass writeWebFiles(Platform& platform, const WebOptions& options, const WebSources& sources);

// The first pass of a run: writeWebFiles, tried again after each
// kUnfinishedConfigRetryMilliseconds while ZAVI.CFG is unfinished, up to the
// longest wait. `wait` waits the given milliseconds and returns false when
// the run is to end instead; nothing then when it does.
std::optional<WebPass> firstWebPass(Platform& platform, const WebOptions& options,
                                    const WebSources& sources,
                                    const std::function<bool(int)>& wait);

// Writes one message to standard error: "zavi-web: ", the text, a line end.
void tellWeb(Platform& platform, std::string_view text);
// Tells a failure so (web_failure.h).
void tellWeb(Platform& platform, const Failure& failure);

// Runs zavi-web with `arguments` (without the program name) and returns the
// exit code. Help and version go to standard output; messages, each one
// line beginning "zavi-web: ", to standard error. --watch watches with
// `watcher`.
int runWebCommand(Platform& platform, DirectoryWatcher& watcher,
                  const std::vector<std::string>& arguments);

}  // namespace zavi
