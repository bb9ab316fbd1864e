// Runs a real program (one of this build, a script, cmake, groff, dpkg-deb,
// DOSBox) without a terminal, the way a shell or a host would: standard
// input on /dev/null, standard output and standard error kept apart. In the
// foreground to its end, or in the background for programs that stay running
// until they are signalled. The one way the tests start a program outside a
// pseudo-terminal (terminal_session.h is the other way).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace zavi::testing {

// Every member has a default, so that a run names only what it sets.
struct ProgramRun {
    // argv[0] is the program: a path, or a name looked up on the PATH of the
    // program's environment.
    std::vector<std::string> argv{};
    std::string workingDirectory{};  // "" keeps the test's own
    // "NAME=value" set (or replaced) in the test's own environment, "NAME"
    // alone removed from it, in order.
    std::vector<std::string> environment{};
    // runProgram kills a program that still runs after this long.
    std::chrono::milliseconds limit = std::chrono::minutes(1);
};

struct ProgramOutcome {
    // 128 + the signal when a signal ended it; 127 when it could not be
    // started; -1 when it was killed at its limit.
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

class BackgroundProgram {
  public:
    // Starts the program; throws std::runtime_error when no process can be made.
    explicit BackgroundProgram(const ProgramRun& run);
    ~BackgroundProgram();  // kills the program if it still runs
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    void signal(int signalNumber) const;
    // What the program has written to standard error so far.
    std::string errorsSoFar() const;
    // Waits for the end of the program; nothing when it still runs after `timeout`.
    std::optional<ProgramOutcome> waitForExit(std::chrono::milliseconds timeout);

  private:
    ScratchDirectory streams_{"zavi-streams-"};
    pid_t pid_ = -1;
    bool ended_ = false;
};

// Runs the program to its end, or kills it at its limit.
ProgramOutcome runProgram(const ProgramRun& run);

// Whether the shell finds the program `name` on the PATH (command -v), for
// the tests that skip themselves without a tool, saying which.
bool programOnPath(const std::string& name);

// Waits until `condition` holds, as what a program in the background does
// shows; false when it still does not after `timeout`.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace zavi::testing
