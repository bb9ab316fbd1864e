// The error states of the generator: what a Failure (common/status.h) of a
// step of a run is, as its log entry tells it.
//
// Each step of a run takes what it needs and returns what it produced, or a
// Failure with its error state and the file it names (as the run built its
// path: the host path of ZAVI.CFG beside the program or of a log that
// failed, the DOS path of a host file built from ZAVI.CFG's directories; the
// error texts quote it the way the system names files). A failure ends the
// run at once: the driver hands it to reportFatalError
// (generator/error_report.h) with the few facts of the run the report quotes.
// zavi-web reads the board with the same steps, and tells their failures in
// its own words (web/web_board.h).
#pragma once

#include "common/status.h"

namespace zavi {

enum ErrorState : int {
    kConfigNotOpened = 1,           // ZAVI.CFG beside the program
    kDropFileNotOpened = 2,         // SFDOORS.DAT in the current directory
    kArgumentsGiven = 3,            // the program takes no command-line arguments
    kSpeedFileNotCreated = 4,       // ZAVI<node>.DAT in the work directory
    kStatusFileNotOpened = 5,       // SFWHOSON.DAT, after 7 attempts
    kUserFileNotOpened = 6,         // SFUSERS.DAT
    kPlainBulletinNotCreated = 7,   // SFNOD<node>.BBS
    kColourBulletinNotCreated = 8,  // SFNOD<node>.CLR
    kErrorLogNotOpened = 9,         // the error report's own: its log cannot be opened
    kNodeTextUnusable = 10,         // the drop file's node cannot be part of a file name
    kBulletinNotWritten = 11,       // a bulletin could not be written whole (full disk)
    kConfigNotRead = 12,            // ZAVI.CFG opened, but a read of it failed
    kDropFileNotRead = 13,          // SFDOORS.DAT opened, but a read of it failed
    kBoardNameUnusable = 14,        // ZAVI_BOARD_NAME does not fit the bulletin header
};

}  // namespace zavi
