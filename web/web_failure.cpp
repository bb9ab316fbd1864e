/*
 * Puts a Failure into words for standard error, choosing the sentence by its state and filling in
 * the path, the detail and the reason. States of the board's reads and zavi-web's own share one
 * switch, so their numbers must not overlap. The program's name and the line end are added by
 * tellWeb.
 */
#include "web/web_failure.h"

#include "board/board_name.h"
#include "board/host_records.h"
#include "board/run_status.h"
#include "platform/refusal.h"

namespace zavi {

namespace {

// ": " and the system's reason, where it gave one; for a file the platform
// refused, what it refused and why.
std::string because(const Failure& failure) {
    // A refusal goes before the system's reason and brings its own path, which may differ from the
    // failure's.
    if (const Refusal* refusal = refusalOf(failure)) {
        return ": " + refusalText(*refusal, refusal->path);
    }
    return failure.reason ? ": " + failure.reason->text : std::string();
}

}  // namespace

std::string webFailureText(const Failure& failure) {
    // A state without a case falls to the last line and reads "cannot be opened", so a new state
    // of another kind needs its own case.
    switch (failure.state) {
        case kBoardNameUnusable:
            return std::string(kBoardNameVariable) +
                   ": does not fit the page's header: it must be at most " +
                   std::to_string(kBoardNameCharacterLimit) +
                   " characters, each one of code page 437 and none a control character";
        case kConfigNotRead:
            return failure.path + ": cannot be read" +
                   (failure.detail.empty() ? std::string() : " (" + failure.detail + ")") +
                   because(failure);
        case kStatusFileNotOpened:
            return failure.path + ": cannot be opened in " + std::to_string(kStatusFileAttempts) +
                   " attempts" + because(failure);
        case kWebFileNotWritten:
            // A refusal names what it refused: the link on the way, or the
            // file that is none.
            if (const Refusal* refusal = refusalOf(failure)) {
                return failure.path + ": not written: " + refusalText(*refusal, refusal->path);
            }
            return failure.path + ": cannot be written" + because(failure);
        // The detail has to be a plural subject: "the 15 lines of its 1 node" runs on into "do not
        // all end with a line end".
        case kConfigUnfinished:
            return failure.path + ": unfinished: " + failure.detail +
                   " do not all end with a line end; nothing is made from it until they do";
        case kConfigNotFound:
            return "cannot find ZAVI.CFG: no zavi on the PATH to look beside; name the file with "
                   "--config FILE";
        case kNotWatched:
            return "cannot watch " + failure.detail;
        case kWatchLost:
            return "lost the watch of " + failure.detail + " (one was removed or moved away)";
        default:
            break;
    }
    return failure.path + ": cannot be opened" + because(failure);
}

}  // namespace zavi
