/*
 * Builds the strings and pointer arrays for starting a program, and clears the signal mask in the
 * child.
 */
#include "support/exec_arguments.h"

#include <signal.h>

extern char** environ;

namespace zavi::testing {

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        // Compares with the "=" included, so a change to PATH leaves PATHEXT alone. Erasing before
        // adding means the last change to a name wins.
        std::erase_if(environment, [&](const std::string& entry) {
            return entry.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) {
            environment.push_back(change);
        }
    }
    return environment;
}

// Takes the texts by reference because the pointers lead into the caller's strings; a copy would
// be gone on return.
std::vector<char*> execPointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

void unblockSignalsForExec() {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace zavi::testing
