// ZAVICFG.EXE in DOSBox against the Linux zavicfg, driven by the same keys
// from a file: the same ZAVI.CFG, ZAVI.OLD and ZAVI.TMP (or their absence),
// and the same exit code.
//
// Each program finds ZAVI.EXE (for Linux, a copy of zavi under that name) in
// C:\ZAVI, the only directory on its PATH, and keeps ZAVI.CFG there.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/dosbox.h"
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
    std::optional<std::string> loaded;  // ZAVI.CFG before the run
    std::string keys;
    int exitCode;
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
};

struct Outcome {
    int exitCode = -1;
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
};

std::vector<std::pair<std::string, std::optional<std::string>>> configFiles(const fs::path& root) {
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    for (const char* name : {"ZAVI.CFG", "ZAVI.OLD", "ZAVI.TMP", "ZAVI.NEW"}) {
        files.emplace_back(name, readFileBytes(root / "ZAVI" / name));
    }
    return files;
}

void layOut(const fs::path& root, const KeysCase& c) {
    fs::create_directories(root / "ZAVI");
    if (c.loaded) {
        writeFileBytes(root / "ZAVI/ZAVI.CFG", *c.loaded);
    }
    writeFileBytes(root / "KEYS.TXT", c.keys);
}

Outcome runLinux(const fs::path& root) {
    installCopy(builtProgram("zavi"), root / "ZAVI/ZAVI.EXE");
    const ProgramOutcome run = runProgram(
        {.argv = {"/bin/sh", "-c", "exec \"$0\" < KEYS.TXT", builtProgram("zavicfg").string()},
         .workingDirectory = root.string(),
         .environment = {"PATH=" + (root / "ZAVI").string()}});
    return {run.exitCode, configFiles(root)};
}

Outcome runDos(const fs::path& root) {
    for (const char* program : {"ZAVI.EXE", "ZAVICFG.EXE", "HDPMI32.EXE"}) {
        installCopy(dosBuildDirectory() / program, root / "ZAVI" / program);
    }
    const DosBoxOutcome run = runInDosBox(
        root, {{.command = "\\ZAVI\\ZAVICFG.EXE", .input = "KEYS.TXT", .output = "OUT.TXT"}},
        {.environment = {"PATH=C:\\ZAVI"}});
    EXPECT_TRUE(run.finished) << run.log;
    return {run.steps.at(0).exitCode.value_or(-1), configFiles(root)};
}

class SetupDosTest : public ::testing::TestWithParam<KeysCase> {
  protected:
    void SetUp() override {
        if (const std::string why = dosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_P(SetupDosTest, WritesWhatTheLinuxSetupWritesForTheSameKeys) {
    ScratchDirectory linuxRoot("zavi-linux-");
    ScratchDirectory dosRoot("zavi-dos-");
    layOut(linuxRoot.path(), GetParam());
    layOut(dosRoot.path(), GetParam());
    const Outcome onLinux = runLinux(linuxRoot.path());
    ASSERT_EQ(onLinux.exitCode, GetParam().exitCode);
    const Outcome onDos = runDos(dosRoot.path());
    EXPECT_EQ(onDos.exitCode, onLinux.exitCode);
    for (std::size_t i = 0; i < onLinux.files.size(); ++i) {
        SCOPED_TRACE(onLinux.files[i].first);
        EXPECT_EQ(onDos.files[i].second, onLinux.files[i].second);
    }
}

// A typed directory without ZAVI.CFG ends the session with "Cannot open:"
// and, under it, DOS's reason in the words both editions use.
TEST_F(SetupDosTest, AFileThatCannotBeOpenedIsToldWithDossReason) {
    const KeysCase typed{"a typed directory without ZAVI.CFG", std::nullopt,
                         "y"
                         "n"
                         "C:\\NOWHERE\n"
                         "y",
                         1};
    ScratchDirectory root("zavi-dos");
    layOut(root.path(), typed);
    const Outcome onDos = runDos(root.path());
    EXPECT_EQ(onDos.exitCode, 1);
    const std::string shown = readFileBytes(root.path() / "OUT.TXT").value_or("");
    const std::size_t failure = shown.find("Cannot open: ");
    ASSERT_NE(failure, std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\nNo such file or directory.\r\n", failure), std::string::npos)
        << shown.substr(failure);
}

INSTANTIATE_TEST_SUITE_P(Keys, SetupDosTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeysCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace zavi::testing
