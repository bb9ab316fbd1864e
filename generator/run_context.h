// What one run of the generator starts from, and the files it holds open.
//
// A run is one straight pass: configuration, drop file, own speed file, the
// host's status and user files, the two bulletins, header, one row per node,
// footer. Each step takes what it needs and returns what it produced or its
// failure (run_status.h); the first failure ends the run in the error report
// (error_report.h), and no later step runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "generator/bulletin.h"
#include "generator/config_file.h"
#include "platform/byte_source.h"
#include "platform/platform.h"

namespace zavi {

struct RunContext {
    std::string programPath;             // as the system gave it; empty when it could not tell
    std::vector<std::string> arguments;  // command-line arguments, without the program name
    std::string boardName;               // at most 30 characters
};

// The files a run holds open, each from the step that opens it to the end of
// the run or to the error report, which close them.
struct RunFiles {
    ConfigFile configFile;  // ZAVI.CFG past the lines read so far
    ByteSource statusFile;  // SFWHOSON.DAT, read record after record
    std::unique_ptr<InputFile> userFile;
    BulletinWriter bulletin;
};

}  // namespace zavi
