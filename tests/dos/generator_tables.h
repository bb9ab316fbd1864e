// The boards ZAVI.EXE runs on beside the Linux zavi, on either DOS machine:
// the same bulletins, speed files, error logs and standard output, and the
// same exit codes, for a table of boards (generator_dos_test.cpp in DOSBox,
// tests/freedos/generator_freedos_test.cpp on FreeDOS with SHARE).
//
// Every board of a group lies in a folder of its own (B01, B02, ...) below
// one root, once for each system. Its ZAVI.CFG names its directories as DOS
// paths on drive C: (C:\B01\WORK), which the DOS machine has as its drive C:
// and which ZAVI_DRIVE_C gives the Linux program; both programs are named
// ZAVI.EXE (unless the case names them otherwise) in C:\Bnn\ZAVI and run
// from C:\Bnn\HOST. A group's boards run one after the other in one start of
// the DOS machine, and at the same time on Linux. A run that ends in a fatal
// error beeps and waits its three seconds, so those come in groups small
// enough to run beside each other.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/dosbox.h"
#include "tools/board.h"

namespace zavi::testing {

struct BoardCase {
    std::string name;
    Board board;
    int exitCode = 0;
    // Files below the board's folder that the Linux run must have made.
    std::vector<std::string> written = {};
    // Done to the board's folder on both systems once it is laid out: what
    // makes the run fail.
    std::function<void(const std::filesystem::path&)> alter = {};
    std::string arguments = {};                 // after ZAVI.EXE
    std::optional<std::string> boardName = {};  // ZAVI_BOARD_NAME, code page 437
    // The display directory is A:, a floppy disk too small for the colour
    // bulletin (DOS), or a limit on the size of a file between the two
    // bulletins' sizes (Linux).
    bool displayOnFullFloppy = false;
    // The display directory is A:, a drive without a disk (DOS), or a
    // directory that does not exist (Linux).
    bool displayOnEmptyDrive = false;
    // The program's name in the ZAVI folder; its configuration is the name
    // with CFG for its last three letters.
    std::string program = "ZAVI.EXE";
    // Started by its name alone, found along PATH (the ZAVI folder).
    bool foundOnPath = false;

    // ---- The host, played by the tests' STANDIN.EXE (FreeDOS only) ----
    // The instructions of its control file (tests/dos/watcom/stand_in.c),
    // "{}" standing for the case's folder ("LOCK ..\WORK\SFWHOSON.DAT 6 6 -1");
    // the door it runs is ZAVI.EXE. Empty: ZAVI.EXE runs alone.
    std::vector<std::string> host = {};
    // Done to the board's folder on Linux alone: what the Linux run must
    // find to write what the door writes while the host holds its files (a
    // status record of no caller where the host kept one locked).
    std::function<void(const std::filesystem::path&)> asTheDoorFindsIt = {};
    // Lines the stand-in's report must hold, as regular expressions
    // ("opens SFUSERS\\.DAT 1 modes 40").
    std::vector<std::string> reported = {};
    // The screen the host kept when it let go shows "RETRYING FOR UNLOCK!".
    bool retryShownWhenLetGo = false;
    // Another node's entry, which the host adds to the work directory's
    // ZAVI.ERR while the door has it open: the log holds it, then the
    // door's entry.
    std::string othersLogEntry = {};
};

struct Group {
    std::string name;
    std::vector<BoardCase> cases;
    std::string cycles = "max";  // DOSBox's speed for the group
};

void PrintTo(const Group& group, std::ostream* os);

// The board with its folders below `folder` on drive C: (HOST, WORK,
// DISPLAY, ZAVI), its display directory A: when `displayOnFloppy`.
Board onDriveC(Board board, const std::string& folder, bool displayOnFloppy);

// The groups of boards, in the order they are reported.
std::vector<Group> generatorGroups();

// Runs the group's boards on `machine` and on Linux, and expects the same
// of both.
void expectWhatTheLinuxGeneratorWrites(const Group& group, const DosMachine& machine);

}  // namespace zavi::testing
