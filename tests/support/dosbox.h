// Runs DOS programs of the DOS build in headless DOSBox, with nothing
// resident, and hands back what they left: their exit codes and, where asked
// for, the text screen after them.
//
// A directory of the test becomes drive C:. The runner puts a folder of its
// own on it, C:\RUNNER, with a batch file that runs the steps one after the
// other from the current directory asked for, and after each step records
// the exit code through `if errorlevel` (DOSBox itself exits 0 whatever the
// programs do) and, when asked, the screen through the tests' SCREEN.EXE.
// DOSBox runs with SDL's dummy video and audio drivers, under `timeout`, and
// its home directory in a place of its own, so it touches nothing of the
// user's. The folder is removed once read, so that drive C: holds only what
// the programs made; it stays after a run that did not finish, to be looked
// at.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavi::testing {

// The 80x25 colour text screen as DOS keeps it at B800:0000.
struct DosScreen {
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    std::array<std::uint8_t, kColumns * kRows * 2> cells{};  // character, attribute, ...
    int cursorColumn = 0;                                    // 0-based
    int cursorRow = 0;

    // Column and row 1-based, as DOS programs count them.
    char character(int column, int row) const;
    std::uint8_t attribute(int column, int row) const;
    // The characters of a row (code page 437), trailing blanks included.
    std::string rowText(int row) const;
};

// One command of the batch file, typed as at the DOS prompt (at most 126
// characters with its redirections).
struct DosStep {
    std::string command;      // "\\ZAVI\\ZAVI.EXE", "ZAVICFG.EXE", with arguments
    std::string input = {};   // a file for "< FILE", or "" for the keyboard
    std::string output = {};  // a file for "> FILE", or "" for the screen
    bool readScreen = false;
    // The current directory on C: for this step and those after it; "" keeps
    // the one before.
    std::string directory = {};
    // "NAME=value" set for this step alone (in the batch file's code page
    // 437), and cleared after it.
    std::vector<std::string> environment = {};
};

struct DosBoxOptions {
    std::string currentDirectory = "\\";  // on C:, where the steps run
    // "NAME=value", set with SET before the steps ("PATH=C:\\ZAVI").
    std::vector<std::string> environment = {};
    std::string cycles = "max";  // DOSBox's [cpu] cycles
    int memoryMegabytes = 4;     // the small machine the DOS edition is made for
    int timeoutSeconds = 120;
    // A floppy disk image mounted as drive A: (FAT12, of a size a floppy
    // has, as floppyImage makes), or none.
    std::filesystem::path floppyImage = {};
};

struct DosStepOutcome {
    std::optional<int> exitCode;      // nothing when the batch did not get there
    std::optional<DosScreen> screen;  // when asked for and read
};

struct DosBoxOutcome {
    bool finished = false;  // the batch ran to its end within the time
    std::vector<DosStepOutcome> steps;
    std::string log;  // what DOSBox printed, for messages
};

// The DOS build's directory: ZAVI.EXE, HDPMI32.EXE, dos-tests/SCREEN.EXE.
std::filesystem::path dosBuildDirectory();
// Why there is no DOS build to run here, or "".
std::string dosBuildUnavailable();
// Why the DOS tests cannot run here (no DOS build, no DOSBox), or "".
std::string dosTestsUnavailable();

// Runs the steps in DOSBox with `driveC` as drive C:.
DosBoxOutcome runInDosBox(const std::filesystem::path& driveC, const std::vector<DosStep>& steps,
                          const DosBoxOptions& options = {});

// A DOS machine that a table of cases runs on: DOSBox, or FreeDOS with a
// SHARE (freeDosMachine, freedos.h), each with the table's settings.
struct DosMachine {
    std::string name;  // for messages
    std::function<DosBoxOutcome(const std::filesystem::path& driveC,
                                const std::vector<DosStep>& steps, const DosBoxOptions& options)>
        run;
};
DosMachine dosBoxMachine();

// ---- The runner's folder, which both DOS machines use (freedos.h) ----------

// How the runner's batch file begins and ends.
struct RunnerStart {
    std::string currentDirectory = "\\";
    std::vector<std::string> environment = {};  // "NAME=value", set before the steps
    // The batch ends with EXIT, which ends DOSBox; a DOS that powers off
    // after the batch goes on to do so.
    bool exitAtEnd = true;
};

// C:\RUNNER on `driveC`, made afresh: SCREEN.EXE, HDPMI32.EXE and RUN.BAT,
// the batch file of the steps.
void layOutRunner(const std::filesystem::path& driveC, const std::vector<DosStep>& steps,
                  const RunnerStart& start);
// What the runner's folder tells once DOS is done with `driveC`; the folder
// is removed when the batch ran to its end. `log` is what the machine
// printed.
DosBoxOutcome runnerOutcome(const std::filesystem::path& driveC, const std::vector<DosStep>& steps,
                            std::string log);

// The batch lines that write the exit code of the command before them, as a
// decimal number, into `file` (one `if errorlevel` line per code).
std::string exitCodeLines(std::string_view file);

// The folder on drive C: of case `index` (from 0) of a batch: `letter` and
// a number of two digits from 01 ("B01").
std::string caseFolder(char letter, std::size_t index);

// The directories that stand for DOS drives in a Linux run (ZAVI_DRIVE_C),
// each with its drive ("C:").
using DriveDirectories = std::vector<std::pair<std::filesystem::path, std::string>>;

// A Linux program's text as the DOS edition words it: the manual it names is
// ZAVI.DOC rather than zavi(1), the generator the setup program finds on no
// path is ZAVI.EXE on the DOS path, and the paths it quotes below `drives` are
// in their DOS form, upper-cased from the drive on with "\" between the parts.
std::string asOnDos(std::string text, const DriveDirectories& drives);

// A log with the date and time of each entry's header line replaced by
// "<date and time>", for runs made a few seconds apart.
std::string withoutTimeStamps(const std::string& log);

// The bytes of an empty FAT12 floppy disk of 160 KB (320 sectors of 512
// bytes, a cluster a sector) with a file FILL.BIN of `fillClusters`
// clusters of zeros on it, so that the disk holds just so much more.
std::string floppyImage(int fillClusters);
// The file `name` ("SFNOD1.BBS") in the root directory of a floppyImage
// disk, or nothing when it is not there.
std::optional<std::string> floppyFile(const std::string& image, std::string_view name);
// Bytes a file may hold on the empty floppyImage disk.
inline constexpr int kFloppyClusterBytes = 512;
inline constexpr int kFloppyFreeClusters = 313;

}  // namespace zavi::testing
