#include "dos/setup_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {

namespace {

namespace fs = std::filesystem;

const std::string kLoaded =
    fileLines({"C:\\WORK", "C:\\DISPLAY", "1", "YNS", "1;33", "1;34", "1;37", "1;36", "1;36",
               "1;36", "1;33", "1;36", "1;36", "Waiting for a call", "0"});

struct KeysCase {
    const char* name;
    std::optional<std::string> loaded;  // ZAVI.CFG in the ZAVI folder before the run
    std::string keys;                   // "{}" stands for the case's folder (S01)
    int exitCode;
    // Where the configuration files are looked for, below the case's folder.
    std::string configFolder = "ZAVI";
    // The folder below the case's one that PATH names.
    std::string pathFolder = "ZAVI";
    std::function<void(const fs::path&)> alter = {};  // done to the case's folder
};

const KeysCase kCases[] = {
    // Driver, path, the six settings, no colour change, the node pair, Enter.
    {"a loaded file accepted as it is", kLoaded,
     "yy"
     "yyyyyy"
     "n"
     "y"
     "\r",
     0},
    {"a loaded file, the node count and a node text changed", kLoaded,
     "yy"
     "yy"
     "n2\ny"
     "yyy"
     "n"
     "y"
     "nFree for all\n5\ny"
     "\r",
     0},
    {"keys that end at the first question", kLoaded, "", 1},
    {"keys that end half way", kLoaded,
     "yy"
     "yyy",
     1},
    // Driver, path, the new-file notice's key, the directory confirmed; the
    // six settings typed and confirmed; no colour change; two nodes' texts.
    {"a new file from the defaults", std::nullopt,
     "yy"
     "x"
     "y"
     "C:\\WORK\ny"
     "c:\\display\ny"
     "2\ny"
     "yy"
     "ny"
     "ty"
     "n"
     "Free for a caller\n0\ny"
     "A text of more than forty characters, cut at forty\n90\ny"
     "\r",
     0},
    // Palette numbers at areas 1, 2 and 4, Enter at 3, D at 5; then a second
    // pass with answers that change nothing but " 5" and "05".
    {"the colour editor, twice", kLoaded,
     "yy"
     "yyyyyy"
     "y"
     "7\n12\n\n5D\nd\n"
     "y"
     "0\n16\n-3\nabc\n 5\n05\n\n\n\n"
     "n"
     "y"
     "\r",
     0},
    // ZAVI.EXE nowhere on the path: the notice's key, then the directory
    // typed, confirmed and loaded from.
    {"no ZAVI.EXE on the path, a typed directory that holds ZAVI.CFG", kLoaded,
     "y"
     "x"
     "c:\\{}\\zavi\n"
     "y"
     "yyyyyy"
     "n"
     "y"
     "\r",
     0, "ZAVI", "NONE"},
    {"the path to ZAVI.EXE refused, a typed directory without ZAVI.CFG", kLoaded,
     "yn"
     "C:\\{}\\NONE\n"
     "y",
     1},
    // The new-file flag set, the directory refused and another one typed:
    // the defaults, written to the typed directory.
    {"a new file, its directory refused, another one typed", std::nullopt,
     "yy"
     "x"
     "n"
     "C:\\{}\\NEW\n"
     "y"
     "C:\\WORK\ny"
     "C:\\DISPLAY\ny"
     "1\ny"
     "ny"
     "yy"
     "sy"
     "n"
     "Only node\n0\ny"
     "\r",
     0, "NEW"},
    {"ZAVI.OLD cannot be created", kLoaded,
     "yy"
     "yyyyyy"
     "n"
     "y",
     255, "ZAVI", "ZAVI",
     [](const fs::path& folder) { fs::create_directory(folder / "ZAVI/ZAVI.OLD"); }},
    {"no ANSI.SYS: the help, a key, the farewell", kLoaded, "nx", 0},
    // An editor's file of one answer a line: its line ends are keys too, and
    // an empty line comes where the work directory is typed.
    {"keys of one answer a line, for a new file: not this dialogue's answers", std::nullopt,
     "y\r\n"
     "y\r\n"
     "\r\n"
     "y\r\n"
     "C:\\WORK\r\n"
     "y\r\n",
     1},
};

std::string keysFor(const KeysCase& c, const std::string& folder) {
    std::string keys = c.keys;
    for (std::size_t at; (at = keys.find("{}")) != std::string::npos;) {
        keys.replace(at, 2, folder);
    }
    return keys;
}

std::vector<std::pair<std::string, std::optional<std::string>>> configFiles(const fs::path& folder,
                                                                            const KeysCase& c) {
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    for (const char* name : {"ZAVI.CFG", "ZAVI.OLD", "ZAVI.TMP", "ZAVI.NEW"}) {
        const fs::path path = folder / c.configFolder / name;
        files.emplace_back(name, fs::is_regular_file(path) ? readFileBytes(path) : std::nullopt);
    }
    return files;
}

void layOut(const fs::path& folder, const KeysCase& c) {
    for (const char* sub : {"ZAVI", "NONE", "NEW"}) {
        fs::create_directories(folder / sub);
    }
    if (c.loaded) {
        writeFileBytes(folder / "ZAVI/ZAVI.CFG", *c.loaded);
    }
    writeFileBytes(folder / "KEYS.TXT", keysFor(c, caseFolder('S', &c - kCases)));
    if (c.alter) {
        c.alter(folder);
    }
}

ProgramOutcome runLinux(const fs::path& root, const std::string& folder, const KeysCase& c) {
    const fs::path home = root / folder;
    return runProgram(
        {.argv = {"/bin/sh", "-c", "exec \"$0\" < KEYS.TXT", builtProgram("zavicfg").string()},
         .workingDirectory = home.string(),
         .environment = {"PATH=" + (home / c.pathFolder).string(), "ZAVI_DRIVE_C=" + root.string(),
                         "LC_ALL=C.UTF-8"}});
}

}  // namespace

void expectWhatTheLinuxSetupWrites(const DosMachine& machine) {
    ScratchDirectory linuxRoot("zavi-linux-");
    ScratchDirectory dosRoot("zavi-dos-");
    std::vector<DosStep> steps;
    std::vector<std::future<ProgramOutcome>> onLinux;
    for (const KeysCase& c : kCases) {
        const std::string folder = caseFolder('S', &c - kCases);
        layOut(linuxRoot.path() / folder, c);
        layOut(dosRoot.path() / folder, c);
        installCopy(builtProgram("zavi"), linuxRoot.path() / folder / "ZAVI/ZAVI.EXE");
        for (const char* program : {"ZAVI.EXE", "ZAVICFG.EXE", "HDPMI32.EXE"}) {
            installCopy(dosBuildDirectory() / program, dosRoot.path() / folder / "ZAVI" / program);
        }
        steps.push_back({.command = "\\" + folder + "\\ZAVI\\ZAVICFG.EXE",
                         .input = "KEYS.TXT",
                         .output = "\\" + folder + ".OUT",
                         .directory = "\\" + folder,
                         .environment = {"PATH=C:\\" + folder + "\\" + c.pathFolder}});
        onLinux.push_back(
            std::async(std::launch::async, runLinux, linuxRoot.path(), folder, std::cref(c)));
    }
    const DosBoxOutcome run = machine.run(dosRoot.path(), steps, {});
    ASSERT_TRUE(run.finished) << machine.name << ": " << run.log;

    for (const KeysCase& c : kCases) {
        const std::size_t i = static_cast<std::size_t>(&c - kCases);
        const std::string folder = caseFolder('S', i);
        SCOPED_TRACE(std::string(c.name) + " (" + folder + ")");
        const ProgramOutcome linux = onLinux[i].get();
        EXPECT_EQ(linux.exitCode, c.exitCode) << linux.output << linux.errors;
        EXPECT_EQ(run.steps[i].exitCode, linux.exitCode);
        EXPECT_EQ(readFileBytes(dosRoot.path() / (folder + ".OUT")).value_or("(no output)"),
                  asOnDos(utf8ToCp437(linux.output), {{linuxRoot.path(), "C:"}}));
        const auto dosFiles = configFiles(dosRoot.path() / folder, c);
        const auto linuxFiles = configFiles(linuxRoot.path() / folder, c);
        for (std::size_t f = 0; f < linuxFiles.size(); ++f) {
            SCOPED_TRACE(linuxFiles[f].first);
            EXPECT_EQ(dosFiles[f].second, linuxFiles[f].second);
        }
    }
}

}  // namespace zavi::testing
