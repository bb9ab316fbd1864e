// Runs DOS programs of the DOS build on a real DOS kernel: FreeDOS (its
// kernel, FreeCOM and SHARE, built by scripts/freedos.sh) booted in QEMU,
// headless, under a time limit, with the same steps and the same runner's
// folder as runInDosBox (dosbox.h), so that a table of cases runs on either.
//
// Where DOSBox mounts a directory of the test as drive C:, QEMU boots a hard
// disk image made from it for each run: a partition of its own, FAT16, the
// kernel's boot sector, the directory's files, and CONFIG.SYS and
// AUTOEXEC.BAT that load SHARE, call the runner's batch file and power the
// machine off (POWEROFF.COM has DOS write its buffers first). Once QEMU has
// ended, the directory is made what the disk then holds, the FreeDOS files at
// its top aside: what the programs made, changed or removed is there, as
// after a DOSBox run. A floppy disk image may be drive A:, written in place
// (one that lies in the directory stays there, and is not put on drive C:),
// or write-protected.
//
// The disk can fail reads: QEMU's blkdebug driver fails every read of the
// first sector of the files named, as a damaged disk does, so that DOS meets
// a real read fault and calls its critical-error handler.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/dosbox.h"

namespace zavi::testing {

// Which SHARE is loaded before the steps.
enum class Share {
    kMended,  // with the project's mends (scripts/freedos/share-lock-fixes.patch)
    kStock,   // as its sources have it
    kNone,    // none: no share modes and no locks at all
};

struct FreeDosOptions {
    std::string currentDirectory = "\\";  // on C:, where the steps run
    // "NAME=value", set with SET before the steps ("PATH=C:\\ZAVI").
    std::vector<std::string> environment = {};
    int memoryMegabytes = 4;  // the small machine the DOS edition is made for
    int timeoutSeconds = 120;
    // A floppy disk image as drive A: (as floppyImage makes), or none.
    std::filesystem::path floppyImage = {};
    bool floppyWriteProtected = false;
    Share share = Share::kMended;
    // Files on C: ("\\B01\\ZAVI\\ZAVI.CFG") whose first sector cannot be read.
    std::vector<std::string> unreadableFiles = {};
};

// The FreeDOS files the DOS build took from scripts/freedos.sh (build-dos/freedos).
std::filesystem::path freeDosDirectory();
// Why the FreeDOS tests cannot run here (no DOS build with FreeDOS, no QEMU,
// no mtools or dosfstools), or "".
std::string freeDosTestsUnavailable();

// Runs the steps on FreeDOS with `driveC` as drive C:.
DosBoxOutcome runInFreeDos(const std::filesystem::path& driveC, const std::vector<DosStep>& steps,
                           const FreeDosOptions& options = {});

// FreeDOS with `share` as a DOS machine that a table of cases runs on
// (dosbox.h). Of the table's DOSBox settings it takes the directory,
// environment, memory, time limit and floppy disk (DOSBox's speed has no
// counterpart: QEMU runs as fast as it can).
DosMachine freeDosMachine(Share share = Share::kMended);

}  // namespace zavi::testing
