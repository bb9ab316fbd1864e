// Runs a piece of a test in a child process, so that the process may end in
// the middle of a run (FakePlatform's counted fault with FaultEffect::kExit)
// and the test, in the parent, then looks at what the files hold.
#pragma once

#include <functional>

namespace zavi::testing {

struct ChildOutcome {
    bool exited = false;  // ended by _exit or exit rather than a signal
    int exitCode = -1;    // when exited
};

// Forks; the child runs `body` and ends with its result (or wherever it calls
// _exit), without returning into the test. The parent waits for it.
ChildOutcome runInChild(const std::function<int()>& body);

}  // namespace zavi::testing
