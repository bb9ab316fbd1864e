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

#include "support/freedos.h"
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
};

struct Group {
    std::string name;
    std::vector<BoardCase> cases;
    std::string cycles = "max";  // DOSBox's speed for the group
};

void PrintTo(const Group& group, std::ostream* os);

// The groups of boards, in the order they are reported.
std::vector<Group> generatorGroups();

// Runs the group's boards on `machine` and on Linux, and expects the same
// of both.
void expectWhatTheLinuxGeneratorWrites(const Group& group, const DosMachine& machine);

}  // namespace zavi::testing
