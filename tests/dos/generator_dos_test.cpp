// ZAVI.EXE in DOSBox against the Linux zavi on the same board: the same
// bulletins, speed file, standard output and exit code.
//
// Each board is laid out twice, one copy for each. Its ZAVI.CFG names its
// directories as DOS paths on drive C:, which DOSBox mounts and which
// ZAVI_DRIVE_C gives the Linux program; both programs are named ZAVI.EXE in
// C:\ZAVI and run from the host directory C:\HOST.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/dosbox.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

Board onDriveC(Board board) {
    board.hostDirectory = "HOST";
    board.workDirectory = "WORK";
    board.displayDirectory = "DISPLAY";
    board.programDirectory = "ZAVI";
    board.workDirectoryText = "C:\\WORK";
    board.displayDirectoryText = "C:\\DISPLAY";
    return board;
}

struct Outcome {
    int exitCode = -1;
    std::string output;
};

Outcome runLinux(const fs::path& root) {
    installCopy(builtProgram("zavi"), root / "ZAVI/ZAVI.EXE");
    const ProgramOutcome run =
        runProgram({.argv = {(root / "ZAVI/ZAVI.EXE").string()},
                    .workingDirectory = (root / "HOST").string(),
                    .environment = {"ZAVI_DRIVE_C=" + root.string(), "ZAVI_BOARD_NAME"}});
    return {run.exitCode, run.output};
}

Outcome runDos(const fs::path& root) {
    installCopy(dosBuildDirectory() / "ZAVI.EXE", root / "ZAVI/ZAVI.EXE");
    installCopy(dosBuildDirectory() / "HDPMI32.EXE", root / "ZAVI/HDPMI32.EXE");
    const DosBoxOutcome run =
        runInDosBox(root, {{.command = "\\ZAVI\\ZAVI.EXE", .output = "\\OUT.TXT"}},
                    {.currentDirectory = "\\HOST"});
    EXPECT_TRUE(run.finished) << run.log;
    const std::optional<std::string> output = readFileBytes(root / "OUT.TXT");
    fs::remove(root / "OUT.TXT");
    // The programs and the DPMI host are not part of what is compared.
    fs::remove(root / "ZAVI/HDPMI32.EXE");
    return {run.steps.at(0).exitCode.value_or(-1), output.value_or("(no output)")};
}

// The log with the date and time of each entry's header line taken out,
// for runs made a few seconds apart.
std::string withoutTimeStamps(const std::string& log) {
    static const std::regex stamp(
        "(^|\n)[A-Z][a-z]{2} [A-Z][a-z]{2} \\d{2} \\d{2}:\\d{2}:\\d{2} \\d{4} ");
    return std::regex_replace(log, stamp, "$1<date and time> ");
}

// A Linux text as DOS quotes the same paths: the texts quote a path as the
// system names it, on Linux below the directory that stands for drive C
// with "/" between its parts, on DOS upper-cased from C:\ with "\".
std::string quotedAsOnDos(std::string text, const fs::path& driveC) {
    const std::string prefix = driveC.string() + "/";
    for (std::size_t at; (at = text.find(prefix)) != std::string::npos;) {
        const std::size_t start = at + prefix.size();
        const std::size_t end = std::min(text.find_first_of(" \"\r\n", start), text.size());
        std::string rest = text.substr(start, end - start);
        for (char& c : rest) {
            c = c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        }
        text.replace(at, end - at, "C:\\" + rest);
    }
    return text;
}

// Every file below `root` but the program, by its path below `root`; the
// logs without their time stamps.
// Paths quoted in the logs are given their DOS form (quotedAsOnDos).
std::vector<std::pair<std::string, std::string>> filesBelow(const fs::path& root) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_regular_file() && name != "ZAVI/ZAVI.EXE") {
            const std::string bytes = readFileBytes(entry.path()).value_or("");
            files.emplace_back(name, name.ends_with("ZAVI.ERR")
                                         ? quotedAsOnDos(withoutTimeStamps(bytes), root)
                                         : bytes);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct BoardCase {
    const char* name;
    Board board;
    int exitCode;
    std::vector<std::string> written;  // files the run must have made
};

std::vector<BoardCase> boards() {
    Board callersAndFreeNodes;
    callersAndFreeNodes.users = {person("Ann Example", "Springfield"),
                                 person("Bob Sample", "Rome", 99, 1234)};
    callersAndFreeNodes.nodes = {callerNode(0, 'D', "2400 \r\n"), emptyNode("Free for a caller"),
                                 callerNode(1, 'T', "14400 \r\n"), emptyNode("Sysop only", "90")};

    Board missingSpeedFile = callersAndFreeNodes;
    missingSpeedFile.nodes[2].speedFile.reset();
    missingSpeedFile.dropNodeText = "2";

    Board noDropFile = callersAndFreeNodes;
    noDropFile.dropLineCount = 0;

    return {{"an empty drop file", noDropFile, 255, {"WORK/ZAVI.ERR"}},
            {"callers and free nodes",
             callersAndFreeNodes,
             0,
             {"DISPLAY/SFNOD1.BBS", "DISPLAY/SFNOD1.CLR"}},
            {"a caller without a speed file, run on node 2",
             missingSpeedFile,
             0,
             {"DISPLAY/SFNOD2.BBS", "DISPLAY/SFNOD2.CLR", "WORK/ZAVI2.DAT"}}};
}

class GeneratorDosTest : public ::testing::TestWithParam<BoardCase> {
  protected:
    void SetUp() override {
        if (const std::string why = dosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_P(GeneratorDosTest, WritesWhatTheLinuxGeneratorWrites) {
    ScratchDirectory linuxRoot("zavi-linux-");
    ScratchDirectory dosRoot("zavi-dos-");
    const Board board = onDriveC(GetParam().board);
    layOutBoard(board, linuxRoot.path());
    layOutBoard(board, dosRoot.path());

    const Outcome onLinux = runLinux(linuxRoot.path());
    ASSERT_EQ(onLinux.exitCode, GetParam().exitCode) << onLinux.output;
    for (const std::string& name : GetParam().written) {
        ASSERT_TRUE(fs::exists(linuxRoot.path() / name)) << name;
    }
    const Outcome onDos = runDos(dosRoot.path());
    EXPECT_EQ(onDos.exitCode, onLinux.exitCode);
    EXPECT_EQ(onDos.output, quotedAsOnDos(onLinux.output, linuxRoot.path()));
    const auto dosFiles = filesBelow(dosRoot.path());
    const auto linuxFiles = filesBelow(linuxRoot.path());
    ASSERT_EQ(dosFiles.size(), linuxFiles.size());
    for (std::size_t i = 0; i < dosFiles.size(); ++i) {
        SCOPED_TRACE(linuxFiles[i].first);
        EXPECT_EQ(dosFiles[i].first, linuxFiles[i].first);
        EXPECT_EQ(dosFiles[i].second, linuxFiles[i].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, GeneratorDosTest, ::testing::ValuesIn(boards()),
                         [](const ::testing::TestParamInfo<BoardCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace zavi::testing
