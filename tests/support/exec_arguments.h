// What the tests hand to execve when they start a real program: the test's
// own environment with their changes made, and the pointer arrays of argv
// and envp. Prepared before the fork, so that the child only calls exec.
#pragma once

#include <string>
#include <vector>

namespace zavi::testing {

// The test's own environment with `changes` made in order: "NAME=value"
// sets (or replaces) the variable, "NAME" alone removes it.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

// In a forked child before exec: unblocks every signal. A test may have
// blocked some (a directory watch blocks SIGTERM and SIGINT for the rest of
// its process), and the program it starts must receive them as it would from
// a shell. Async-signal-safe.
void unblockSignalsForExec();

// Pointers to the texts, then a null pointer, as execve takes argv and envp.
// They stay valid while `texts` is left as it is.
std::vector<char*> execPointers(std::vector<std::string>& texts);

}  // namespace zavi::testing
