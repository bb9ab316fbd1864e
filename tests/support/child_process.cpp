/*
 * Forks, runs the body in the child and turns its wait status into an outcome for the parent.
 */
#include "support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace zavi::testing {

ChildOutcome runInChild(const std::function<int()>& body) {
    std::fflush(nullptr);  // what the test has buffered must not be written twice
    const pid_t child = ::fork();
    if (child == 0) {
        // Stays 255 when the body throws.
        int code = 255;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    ChildOutcome outcome;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        // A failed fork or wait leaves the defaults: not exited, code -1.
        return outcome;
    }
    outcome.exited = WIFEXITED(status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace zavi::testing
