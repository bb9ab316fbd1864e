// The state of one run of the generator, which every step reads and fills.
//
// A run is one straight pass: configuration, drop file, own speed file, the
// host's status and user files, the two bulletins, header, one row per node,
// footer. The first step that fails sets `errorState` and the run hands over
// to reportFatalError (error_report.h); no later step runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "generator/bulletin.h"
#include "generator/drop_file.h"
#include "platform/byte_source.h"
#include "platform/platform.h"

namespace zavi {

enum ErrorState : int {
    kNoError = 0,
    kConfigNotOpened = 1,           // ZAVI.CFG beside the program
    kDropFileNotOpened = 2,         // SFDOORS.DAT in the current directory
    kArgumentsGiven = 3,            // the program takes no command-line arguments
    kSpeedFileNotCreated = 4,       // ZAVI<node>.DAT in the work directory
    kStatusFileNotOpened = 5,       // SFWHOSON.DAT, after 7 attempts
    kUserFileNotOpened = 6,         // SFUSERS.DAT
    kPlainBulletinNotCreated = 7,   // SFNOD<node>.BBS
    kColourBulletinNotCreated = 8,  // SFNOD<node>.CLR
    kErrorLogNotOpened = 9,         // set by the error report itself
    kNodeTextUnusable = 10,         // the drop file's node cannot be part of a file name
    kBulletinNotWritten = 11,       // a bulletin could not be written whole (full disk)
    kConfigNotRead = 12,            // ZAVI.CFG opened, but a read of it failed
    kDropFileNotRead = 13,          // SFDOORS.DAT opened, but a read of it failed
    kBoardNameUnusable = 14,        // ZAVI_BOARD_NAME does not fit the bulletin header
};

struct RunContext {
    std::string programPath;             // as the system gave it; empty when it could not tell
    std::string configPath;              // beside the program, a host path
    std::vector<std::string> arguments;  // command-line arguments, without the program name
    int errorState = kNoError;
    Configuration config;
    DropInfo drop;
    std::string boardName;  // at most 30 characters

    // Paths of the files whose opening or writing can fail; the error report quotes them.
    std::string speedFilePath;
    std::string statusFilePath;
    std::string userFilePath;
    std::string plainBulletinPath;
    std::string colourBulletinPath;
    std::string failedBulletinPath;  // the bulletin of error 11

    std::int16_t nodeCount = 0;
    std::int16_t nodeNumber = 0;

    // Open files.
    LineReader configFile;  // ZAVI.CFG after the lines read so far
    ByteSource statusFile;  // SFWHOSON.DAT, read record after record
    std::unique_ptr<InputFile> userFile;
    BulletinWriter bulletin;
};

}  // namespace zavi
