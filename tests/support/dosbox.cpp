/*
 * Runs DOS commands in DOSBox for tests and brings their results back through files. A runner
 * folder is laid out in the host directory that serves as drive C:, with a batch file that runs
 * the steps in turn and writes down each one's exit code and, if asked, its screen; afterwards
 * those files are read into an outcome. Writer and reader build the file names from the step's
 * index, so both must be given the same steps. Apart from that, the code makes and reads small
 * FAT12 floppy images in memory, and rewrites logs and Linux texts so that they can be compared
 * with what DOS shows.
 */
#include "support/dosbox.h"

#include <regex>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/ascii_case.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {

namespace fs = std::filesystem;

namespace {

// The DOS paths and batch lines below spell this folder out as \RUNNER, so a new name has to be
// put there too.
constexpr std::string_view kRunnerFolder = "RUNNER";

// Steps are indexed from 0 but their files are numbered from 1: step 0 writes \RUNNER\RC1.TXT.
std::string exitCodeFile(std::size_t step) {
    return "\\RUNNER\\RC" + std::to_string(step + 1) + ".TXT";
}

std::string screenFile(std::size_t step) {
    return "\\RUNNER\\SCR" + std::to_string(step + 1) + ".BIN";
}

// The DOS path of a file of the runner's folder, as a host path below driveC.
fs::path hostFile(const fs::path& driveC, std::string_view dosPath) {
    fs::path path = driveC;
    // The path must start with a backslash, which is dropped here so that the rest is appended
    // below driveC: \RUNNER\RC1.TXT becomes RUNNER/RC1.TXT there.
    std::string_view rest = dosPath.substr(1);
    for (std::size_t slash; (slash = rest.find('\\')) != std::string_view::npos;) {
        path /= std::string(rest.substr(0, slash));
        rest.remove_prefix(slash + 1);
    }
    return path / std::string(rest);
}

// Variables and the directory from `start` hold for the whole batch. A step's own directory also
// stays in force for later steps that name none, whereas its variables are removed again after it.
std::string batchFile(const std::vector<DosStep>& steps, const RunnerStart& start) {
    std::string batch = "@echo off\r\n";
    for (const std::string& variable : start.environment) {
        batch += "set " + variable + "\r\n";
    }
    batch += "cd " + start.currentDirectory + "\r\n";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const DosStep& step = steps[i];
        if (!step.directory.empty()) {
            batch += "cd " + step.directory + "\r\n";
        }
        for (const std::string& variable : step.environment) {
            batch += "set " + variable + "\r\n";
        }
        std::string line = step.command;
        if (!step.input.empty()) {
            line += " < " + step.input;
        }
        if (!step.output.empty()) {
            line += " > " + step.output;
        }
        // Checked once the redirections are appended, because they are part of the same command
        // line.
        if (line.size() > 126) {
            throw std::invalid_argument("a DOS command line holds at most 126 characters: " + line);
        }
        // The exit code is taken straight after the command, since running SCREEN.EXE first would
        // replace the errorlevel with its own.
        batch += line + "\r\n" + exitCodeLines(exitCodeFile(i));
        if (step.readScreen) {
            batch += "\\RUNNER\\SCREEN.EXE " + screenFile(i) + "\r\n";
        }
        // `set NAME=` removes the variable. If `start` had set the same name, its value is not
        // brought back for the next step.
        for (const std::string& variable : step.environment) {
            batch += "set " + variable.substr(0, variable.find('=')) + "=\r\n";
        }
    }
    // Written last of all, so the file exists only if the batch got through every step;
    // runnerOutcome takes it as the sign of a finished run.
    batch += "echo done > \\RUNNER\\DONE.TXT\r\n";
    // Leaves the DOS shell, which ends DOSBox; without it the emulator would stay open until the
    // time limit.
    if (start.exitAtEnd) {
        batch += "exit\r\n";
    }
    return batch;
}

// The [autoexec] lines run in order when DOSBox starts: the floppy, if there is one, and drive C:
// must be mounted before RUN.BAT is called. Host paths are quoted because they may hold spaces.
// DOSBox runs in another working directory, so the floppy's path is made absolute here, and driveC
// must come in absolute already.
std::string configuration(const fs::path& driveC, const DosBoxOptions& options) {
    return "[sdl]\noutput=surface\n"
           "[dosbox]\nmemsize=" +
           std::to_string(options.memoryMegabytes) +
           "\n"
           "[cpu]\ncore=auto\ncycles=" +
           options.cycles +
           "\n"
           "[mixer]\nnosound=true\n"
           "[autoexec]\n" +
           (options.floppyImage.empty()
                ? std::string()
                : "imgmount a \"" + fs::absolute(options.floppyImage).string() + "\" -t floppy\n") +
           "mount c \"" + driveC.string() +
           "\"\n"
           "c:\n"
           "\\RUNNER\\RUN.BAT\n";
}

// The file holds the number followed by a space and a line end, as `echo` wrote it; stoi stops at
// the space. A missing file, or one without a number, gives no exit code rather than a wrong one.
std::optional<int> readExitCode(const fs::path& file) {
    const std::optional<std::string> text = readFileBytes(file);
    if (!text) {
        return std::nullopt;
    }
    try {
        return std::stoi(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DosScreen> readScreen(const fs::path& file) {
    const std::optional<std::string> bytes = readFileBytes(file);
    DosScreen screen;
    // The file is the cells followed by two bytes for the cursor, column first. Any other size,
    // such as a file cut short, counts as no screen.
    if (!bytes || bytes->size() != screen.cells.size() + 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < screen.cells.size(); ++i) {
        screen.cells[i] = static_cast<std::uint8_t>((*bytes)[i]);
    }
    screen.cursorColumn = static_cast<std::uint8_t>((*bytes)[screen.cells.size()]);
    screen.cursorRow = static_cast<std::uint8_t>((*bytes)[screen.cells.size() + 1]);
    return screen;
}

}  // namespace

// Columns and rows count from 1, and a cell takes two bytes, the character and then its attribute.
// Column 3 of row 1 has its character at byte 4 and its attribute at byte 5.
char DosScreen::character(int column, int row) const {
    return static_cast<char>(
        cells[static_cast<std::size_t>(((row - 1) * kColumns + column - 1) * 2)]);
}

std::uint8_t DosScreen::attribute(int column, int row) const {
    return cells[static_cast<std::size_t>(((row - 1) * kColumns + column - 1) * 2 + 1)];
}

// Trailing blanks are kept, so the text always has kColumns characters, in the bytes the DOS
// screen held.
std::string DosScreen::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) {
        text += character(column, row);
    }
    return text;
}

fs::path dosBuildDirectory() {
    return fs::path(ZAVI_DOS_BUILD_DIR);
}

// Returns why the build cannot be used, or an empty string when it can.
std::string dosBuildUnavailable() {
    const fs::path screen = dosBuildDirectory() / "dos-tests" / "SCREEN.EXE";
    if (!fs::exists(screen)) {
        return "no DOS build in " + dosBuildDirectory().string() + " (make dos builds it)";
    }
    return "";
}

// The build is checked before DOSBox, so its reason is the one given when both are absent.
std::string dosTestsUnavailable() {
    if (const std::string why = dosBuildUnavailable(); !why.empty()) {
        return why;
    }
    if (!programOnPath("dosbox")) {
        return "DOSBox is not installed (make dos installs it)";
    }
    return "";
}

std::string exitCodeLines(std::string_view file) {
    // `if errorlevel N` holds for every code of N or more: counting up, the
    // last one that holds sets the code. (A redirection on an `if` line is
    // made whether or not the `if` holds, so only the last line writes.)
    std::string lines;
    // With exit code 3 the lines for 0, 1, 2 and 3 hold and the one for 4 does not, which leaves
    // ZAVIRC at 3.
    for (int code = 0; code <= 255; ++code) {
        lines += "if errorlevel " + std::to_string(code) + " set ZAVIRC=" + std::to_string(code) +
                 "\r\n";
    }
    // ZAVIRC is removed afterwards so that the next step's program does not find it in its
    // environment.
    lines += "echo %ZAVIRC% > " + std::string(file) + "\r\nset ZAVIRC=\r\n";
    return lines;
}

// The number is the index plus one, padded to two digits: 'A' with 0 gives A01, with 9 gives A10.
std::string caseFolder(char letter, std::size_t index) {
    return std::string(1, letter) + (index < 9 ? "0" : "") + std::to_string(index + 1);
}

// FILL.BIN takes up `fillClusters` clusters, so a test chooses how much room is left on the disk.
// The file's data stays zero.
std::string floppyImage(int fillClusters) {
    constexpr int kSectors = 320;
    constexpr int kRootEntries = 64;
    constexpr int kFatSectors = 1;
    // One boot sector, two FAT sectors and 64 * 32 / 512 = 4 directory sectors put the data at
    // sector 7, the offset floppyFile also uses.
    constexpr int kFirstDataSector = 1 + 2 * kFatSectors + kRootEntries * 32 / 512;
    if (fillClusters < 0 || fillClusters > kFloppyFreeClusters) {
        throw std::invalid_argument("floppyImage: " + std::to_string(fillClusters) + " clusters");
    }
    std::string image(kSectors * 512, '\0');
    // FAT numbers are stored low byte first.
    auto put16 = [&](std::size_t at, unsigned value) {
        image[at] = static_cast<char>(value & 0xFF);
        image[at + 1] = static_cast<char>(value >> 8);
    };
    // The boot sector's BIOS parameter block: 512-byte sectors, a sector a
    // cluster, one reserved sector, two FATs, 64 root entries, 320 sectors,
    // media FEh (5.25" single-sided, 8 sectors a track), a FAT a sector.
    image.replace(0, 11, "\xEB\x3C\x90ZAVITEST");
    put16(11, 512);
    image[13] = 1;
    put16(14, 1);
    image[16] = 2;
    put16(17, kRootEntries);
    put16(19, kSectors);
    image[21] = static_cast<char>(0xFE);
    put16(22, kFatSectors);
    put16(24, 8);
    put16(26, 1);
    image[510] = 0x55;
    image[511] = static_cast<char>(0xAA);
    // The FAT: the media byte, then FILL.BIN's chain from cluster 2 on.
    std::string fat(kFatSectors * 512, '\0');
    // FAT12 packs two 12-bit entries into three bytes, so an entry shares a byte with its
    // neighbour, whose four bits must be kept. An even cluster has the low 12 bits of the pair, an
    // odd one the high 12. Entry 2 = 003h and entry 3 = FFFh give the bytes 03 F0 FF from offset 3
    // on.
    auto setEntry = [&](int cluster, unsigned value) {
        const std::size_t at = static_cast<std::size_t>(cluster) * 3 / 2;
        const unsigned pair = static_cast<unsigned char>(fat[at]) |
                              (static_cast<unsigned>(static_cast<unsigned char>(fat[at + 1])) << 8);
        const unsigned updated =
            cluster % 2 == 0 ? (pair & 0xF000) | value : (pair & 0x000F) | (value << 4);
        fat[at] = static_cast<char>(updated & 0xFF);
        fat[at + 1] = static_cast<char>(updated >> 8);
    };
    // Entries 0 and 1 belong to no cluster; the low byte of entry 0 repeats the media byte.
    setEntry(0, 0xFFE);
    setEntry(1, 0xFFF);
    for (int i = 0; i < fillClusters; ++i) {
        // Each cluster points to the next and the last one holds the end mark: for three clusters,
        // 2 leads to 3, 3 to 4, and 4 ends the chain.
        setEntry(2 + i, i + 1 == fillClusters ? 0xFFF : static_cast<unsigned>(3 + i));
    }
    image.replace(512, fat.size(), fat);
    image.replace(512 + fat.size(), fat.size(), fat);
    if (fillClusters > 0) {
        const std::size_t entry = static_cast<std::size_t>(1 + 2 * kFatSectors) * 512;
        image.replace(entry, 11, "FILL    BIN");
        image[entry + 11] = 0x20;  // archive
        put16(entry + 26, 2);      // first cluster
        const std::uint32_t size = static_cast<std::uint32_t>(fillClusters) * kFloppyClusterBytes;
        put16(entry + 28, size & 0xFFFF);
        put16(entry + 30, size >> 16);
    }
    // Stops the build if kFloppyFreeClusters is raised beyond what the data area holds.
    static_assert(kFirstDataSector + kFloppyFreeClusters <= kSectors);
    return image;
}

// Reads a file from the root directory of an image with floppyImage's layout; the offsets are
// fixed, not taken from the boot sector. The name is compared byte for byte, so it must be given
// in upper case. No such entry gives nullopt, an empty file an empty string.
std::optional<std::string> floppyFile(const std::string& image, std::string_view name) {
    constexpr std::size_t kFat = 512;
    constexpr std::size_t kRoot = 3 * 512;
    constexpr std::size_t kData = 7 * 512;
    const std::size_t dot = name.find('.');
    std::string entryName(11, ' ');
    // A directory entry holds the name without its dot, padded with spaces to 8 and 3 characters:
    // FILL.BIN is looked up as "FILL    BIN".
    entryName.replace(0, std::min<std::size_t>(dot, 8),
                      name.substr(0, std::min<std::size_t>(dot, 8)));
    if (dot != std::string_view::npos) {
        const std::string_view extension = name.substr(dot + 1, 3);
        entryName.replace(8, extension.size(), extension);
    }
    auto byte = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(image.at(at)));
    };
    for (std::size_t entry = kRoot; entry < kData; entry += 32) {
        if (image.compare(entry, 11, entryName) != 0) {
            continue;
        }
        std::size_t size = byte(entry + 28) | byte(entry + 29) << 8 | byte(entry + 30) << 16 |
                           byte(entry + 31) << 24;
        std::string bytes;
        // Follows the chain until the end mark, an entry that is no data cluster, or the full
        // size. The size check also ends a chain that loops; a chain that is too short gives fewer
        // bytes than the entry states.
        for (unsigned cluster = byte(entry + 26) | byte(entry + 27) << 8;
             cluster >= 2 && cluster < 0xFF8 && bytes.size() < size;) {
            // Data clusters are numbered from 2, so cluster 2 is the first one in the data area.
            const std::size_t at = kData + (cluster - 2) * kFloppyClusterBytes;
            bytes +=
                image.substr(at, std::min<std::size_t>(kFloppyClusterBytes, size - bytes.size()));
            // The reverse of setEntry's packing: cluster 3 is read at offset 4 of the FAT, from
            // the high 12 bits.
            const std::size_t fatAt = kFat + cluster * 3 / 2;
            const unsigned pair = byte(fatAt) | byte(fatAt + 1) << 8;
            cluster = cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
        }
        return bytes;
    }
    return std::nullopt;
}

std::string withoutTimeStamps(const std::string& log) {
    // Only a stamp at the start of a line matches; $1 puts back the line feed that the match took
    // in.
    static const std::regex stamp(
        "(^|\n)[A-Z][a-z]{2} [A-Z][a-z]{2} \\d{2} \\d{2}:\\d{2}:\\d{2} \\d{4} ");
    return std::regex_replace(log, stamp, "$1<date and time> ");
}

namespace {

// The texts quote a path as the system names it: on Linux below the
// directories that stand for the drives, with "/" between the parts; on DOS
// upper-cased from the drive on, with "\".
std::string quotedAsOnDos(std::string text, const DriveDirectories& drives) {
    // Drives are handled in the order given, so a directory that lies inside another one must come
    // before it.
    for (const auto& [directory, drive] : drives) {
        const std::string prefix = directory.string();
        for (std::size_t at = text.find(prefix); at != std::string::npos;
             at = text.find(prefix, at)) {
            const std::size_t start = at + prefix.size();
            if (start < text.size() && text[start] != '/') {
                text.replace(at, prefix.size(), drive);  // the drive's own directory
                continue;
            }
            // A path runs to the next space, quote, line end or escape character (the start of a
            // colour sequence), or to the end of the text. With /tmp/c standing for C:,
            // /tmp/c/work/a.txt becomes C:\WORK\A.TXT.
            const std::size_t end = std::min(text.find_first_of(" \"\r\n\x1B", start), text.size());
            std::string rest = text.substr(start, end - start);
            for (char& c : rest) {
                c = c == '/' ? '\\' : upperCaseLetter(c);
            }
            text.replace(at, end - at, drive + rest);
        }
    }
    return text;
}

}  // namespace

std::string asOnDos(std::string text, const DriveDirectories& drives) {
    const std::pair<std::string_view, std::string_view> words[] = {
        {"zavi(1)", "ZAVI.DOC"},
        {"\"zavi\" not found within PATH!", "\"ZAVI.EXE\" not found within DOS path!"},
    };
    for (const auto& [onLinux, onDos] : words) {
        // Each search starts again from the beginning, so a replacement must never contain the
        // words it replaces, or the loop would not end.
        for (std::size_t at; (at = text.find(onLinux)) != std::string::npos;) {
            text.replace(at, onLinux.size(), onDos);
        }
    }
    return quotedAsOnDos(std::move(text), drives);
}

void layOutRunner(const fs::path& driveC, const std::vector<DosStep>& steps,
                  const RunnerStart& start) {
    const fs::path runner = driveC / std::string(kRunnerFolder);
    // Clears what an earlier run left, so that an old DONE.TXT or exit code cannot pass for a
    // result of this run.
    fs::remove_all(runner);
    fs::create_directories(runner);
    // copy_file throws when its source does not exist, so the DOS build must be there before this
    // is called.
    fs::copy_file(dosBuildDirectory() / "dos-tests" / "SCREEN.EXE", runner / "SCREEN.EXE");
    fs::copy_file(dosBuildDirectory() / "HDPMI32.EXE", runner / "HDPMI32.EXE");
    writeFileBytes(runner / "RUN.BAT", batchFile(steps, start));
}

// The outcome has one entry for each step, in order, even if the run stopped early; steps that
// were not reached simply have no exit code or screen.
DosBoxOutcome runnerOutcome(const fs::path& driveC, const std::vector<DosStep>& steps,
                            std::string log) {
    DosBoxOutcome outcome;
    outcome.log = std::move(log);
    outcome.finished = fs::exists(hostFile(driveC, "\\RUNNER\\DONE.TXT"));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        DosStepOutcome step;
        step.exitCode = readExitCode(hostFile(driveC, exitCodeFile(i)));
        if (steps[i].readScreen) {
            step.screen = readScreen(hostFile(driveC, screenFile(i)));
        }
        outcome.steps.push_back(step);
    }
    // The folder is removed only after a finished run and stays on disk otherwise. A failure to
    // remove it is ignored, as the results have been read by then.
    if (outcome.finished) {
        std::error_code ignored;
        fs::remove_all(driveC / std::string(kRunnerFolder), ignored);
    }
    return outcome;
}

DosBoxOutcome runInDosBox(const fs::path& driveC, const std::vector<DosStep>& steps,
                          const DosBoxOptions& options) {
    layOutRunner(driveC, steps, {options.currentDirectory, options.environment, true});

    // DOSBox's configuration and its home (where it would write its own
    // default configuration) lie outside drive C:.
    ScratchDirectory home("zavi-dosbox-");
    const fs::path conf = home.path() / "dosbox.conf";
    writeFileBytes(conf, configuration(fs::absolute(driveC), options));
    // `timeout` ends DOSBox at the limit and kills it 5 seconds later if it is still there.
    // runProgram's own limit lies 30 seconds beyond, so it acts only if that did not work: for 60
    // seconds, the three come at 60, 65 and 90. SDL's dummy drivers let DOSBox run without a
    // display or sound device.
    const ProgramOutcome run =
        runProgram({.argv = {"timeout", "-k", "5", std::to_string(options.timeoutSeconds), "dosbox",
                             "-conf", conf.string()},
                    .workingDirectory = home.path().string(),
                    .environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "HOME=" + home.path().string()},
                    .limit = std::chrono::seconds(options.timeoutSeconds + 30)});

    // The exit code of the run itself is not used; whether the batch finished is told by DONE.TXT
    // alone.
    return runnerOutcome(driveC, steps, run.output + run.errors);
}

DosMachine dosBoxMachine() {
    return {"DOSBox", runInDosBox};
}

}  // namespace zavi::testing
