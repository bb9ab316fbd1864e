// Runs a real program of this build with arguments, a working directory and
// changes to the environment, and collects its exit code, standard output
// and standard error; in the foreground, or in the background for programs
// that stay running until they are signalled.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"

namespace zavi::testing {

struct ProgramRun {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string workingDirectory;   // "" keeps the test's own
    // Variables set (or, without a value, removed) for the program.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

struct ProgramOutcome {
    int exitCode = -1;  // 128 + the signal when a signal ended it
    std::string output;
    std::string errors;
};

class BackgroundProgram {
  public:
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
    TemporaryRoot streams_{"zavi-streams"};
    pid_t pid_ = -1;
    bool ended_ = false;
};

// Runs the program to its end (at most a minute).
ProgramOutcome runProgram(const ProgramRun& run);

}  // namespace zavi::testing
