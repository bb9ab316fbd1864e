// How the programs report a failure.
//
// A step takes what it needs and returns what it produced, or a Failure: what
// failed, in the terms of the program, the file it is about and why. The
// caller hands a failure on, or tells it and ends; each program has one
// place that turns failures into its messages and its exit code.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/expected.h"
#include "platform/platform.h"

namespace zavi {

struct Failure {
    // What failed, as the program tells its failures apart: the board's
    // error states (board/run_status.h: the generator's, which zavi-web
    // shares, since it reads the board with the same steps), the setup program's
    // (setup/setup_failure.h), zavi-view's (viewer/bulletin_view.h), and
    // kBadCommandLine below.
    int state = 0;
    // The file it is about, as the program built its path; empty where it is
    // about none.
    std::string path;
    // Why the system did not do it, when it said; with the platform's
    // refusal of the file, when it refused it (refusalOf).
    std::optional<SystemError> reason = std::nullopt;
    // What else a message about it names: the other file of a rename, the
    // node whose lines could not be read, what is wrong with a command line.
    std::string detail = std::string();

    bool operator==(const Failure&) const = default;
};

// The platform's refusal of the file a failure is about (a link of another
// user that the link rule does not follow, or no regular file under the
// name of a file to write); nothing when it was not refused.
inline const Refusal* refusalOf(const Failure& failure) {
    return failure.reason ? refusalOf(*failure.reason) : nullptr;
}

// The state of a failure of a command line, in any program (below every
// program's own states): its detail says what is wrong.
inline constexpr int kBadCommandLine = -1;

// The outcome of a step that produces nothing: success, or its failure.
using Status = Expected<void, Failure>;

// The outcome of a step that produces a `T`: the value, or the failure.
template <typename T>
using Result = Expected<T, Failure>;

}  // namespace zavi
