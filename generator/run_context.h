// What one run of the generator starts from.
//
// A run is one straight pass: configuration, drop file, own speed file, the
// host's status and user files, the two bulletins, header, one row per node,
// footer. Each step takes what it needs and returns what it produced or its
// failure (run_status.h); the first failure ends the run in the error report
// (error_report.h), and no later step runs.
#pragma once

#include <string>
#include <vector>

namespace zavi {

struct RunContext {
    std::string programPath;             // as the system gave it; empty when it could not tell
    std::vector<std::string> arguments;  // command-line arguments, without the program name
    std::string boardName;               // at most 30 characters
};

}  // namespace zavi
