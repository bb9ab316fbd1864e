// Runs a real program (cmake, cpack, dpkg-deb, groff, a script, one of ours)
// without a terminal, the way a shell or a host would, and keeps what it
// wrote to standard output and standard error apart.
#pragma once

#include <string>
#include <vector>

namespace zavi::testing {

struct CommandOptions {
    std::string workingDirectory;  // "" keeps the test's own
    // "NAME=value" set (or replaced) in the test's environment; "NAME" alone
    // removes the variable.
    std::vector<std::string> environment;
};

struct CommandResult {
    int exitCode = -1;   // 128 + signal when a signal ended it; 127 when it could not start
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs argv (argv[0] looked up on the PATH unless it holds a "/") with
// standard input on /dev/null, and waits for it to end.
CommandResult runCommand(const std::vector<std::string>& argv, const CommandOptions& options = {});

}  // namespace zavi::testing
