// The setup program's configuration files: a typed directory with a drive
// letter, directories as long as a line of ZAVI.CFG, and reads that fail
// while the file is loaded or copied.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"
#include "platform/ascii_case.h"
#include "setup/dialogue.h"
#include "support/fake_platform.h"
#include "support/setup_files.h"
#include "support/test_files.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::fileLines;
using testing::FileOperationKind;
using testing::installGenerator;
using testing::ReadPlan;
using testing::withDefaultColours;

// The generator lies in <root>/bbs, which PATH names.
struct Session {
    Session() { installGenerator(fake); }
    int run(const std::string& keys) {
        fake.keys = keys;
        return runSetup(fake);
    }
    FakePlatform fake;
};

// Driver yes, the path yes; then every loaded setting, the colours and the
// loaded node pair accepted.
const std::string kAcceptLoaded =
    "yy"
    "yyyyyy"
    "n"
    "y"
    "\r";
const std::string kPrevious =
    fileLines(withDefaultColours({"W", "D", "1", "YNS"})) + fileLines({"Old text", "0"});

TEST(SetupConfigFilesTest, ATypedDirectoryWithADriveLetterStartsWhereItsVariableSays) {
    Session session;
    session.fake.env["PATH"] = session.fake.path("nowhere");
    session.fake.env["ZAVI_DRIVE_C"] = session.fake.path("dosc");
    session.fake.writeFile("dosc/bbs/zavi.cfg", kPrevious);
    // Not found on PATH: the notice's key, the typed directory, yes.
    ASSERT_EQ(session.run("y\r"
                          "c:\\bbs\n"
                          "y"
                          "yyyyyy"
                          "n"
                          "y"
                          "\r"),
              0)
        << session.fake.stdoutBytes;
    EXPECT_NE(session.fake.stdoutBytes.find("New ZAVI.CFG directory is: \033[1;37mC:\\BBS\033[0m"),
              std::string::npos);
    EXPECT_EQ(session.fake.readFile("dosc/bbs/zavi.cfg"), kPrevious);  // rewritten, the same
    EXPECT_EQ(session.fake.readFile("dosc/bbs/ZAVI.OLD"), kPrevious);
    EXPECT_FALSE(session.fake.exists("dosc/bbs/ZAVI.CFG"));
    EXPECT_FALSE(session.fake.exists("dosc/bbs/ZAVI.TMP"));
}

TEST(SetupConfigFilesTest, LoadedDirectoriesAreReadWithTheGeneratorsLines) {
    Session session;
    const std::string work = "c:\\" + std::string(46, 'w');     // 49 characters
    const std::string display = "c:\\" + std::string(57, 'd');  // 60 characters
    session.fake.writeFile(
        "bbs/ZAVI.CFG",
        fileLines(withDefaultColours({work, display, "1", "YNS"})) + fileLines({"Old text", "0"}));
    ASSERT_EQ(session.run(kAcceptLoaded), 0) << session.fake.stdoutBytes;
    const std::string written = session.fake.readFile("bbs/ZAVI.CFG").value();
    EXPECT_EQ(written, fileLines(withDefaultColours(
                           {upperCase(work), upperCase(display.substr(0, 49)), "1", "YNS"})) +
                           fileLines({"Old text", "0"}));
    // What the setup program kept is what the generator reads.
    LineReader reader =
        lineReaderFor(session.fake.openRead(session.fake.path("bbs/ZAVI.CFG")), kConfigLines);
    const Configuration config = readFixedPart(reader);
    EXPECT_EQ(config.workDirectory, upperCase(work));
    EXPECT_EQ(config.displayDirectory, upperCase(display.substr(0, 49)));
}

TEST(SetupConfigFilesTest, AReadErrorWhileLoadingEndsWithCode255AndChangesNothing) {
    Session session;
    session.fake.writeFile("bbs/ZAVI.CFG", kPrevious);
    session.fake.readPlans["ZAVI.CFG"] = ReadPlan{.failingByte = 5};
    EXPECT_EQ(session.run(kAcceptLoaded), 255);
    const std::string& out = session.fake.stdoutBytes;
    EXPECT_NE(out.find("Reading in current ZAVI.CFG file...\r\nCannot read " +
                       session.fake.path("bbs") + "/ZAVI.CFG\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(session.fake.readFile("bbs/ZAVI.CFG"), kPrevious);
    EXPECT_FALSE(session.fake.exists("bbs/ZAVI.TMP"));
    EXPECT_FALSE(session.fake.exists("bbs/ZAVI.OLD"));
}

// The last read of ZAVI.CFG is the backup's, the last of ZAVI.TMP the new
// file's copy: each failing ends the session with code 255 before ZAVI.CFG
// is replaced, and no success is claimed.
TEST(SetupConfigFilesTest, AReadErrorWhileCopyingEndsWithCode255AndKeepsZaviCfg) {
    Session good;
    good.fake.writeFile("bbs/ZAVI.CFG", kPrevious);
    ASSERT_EQ(good.run(kAcceptLoaded), 0);
    const auto& operations = good.fake.fileOperations;
    for (const char* source : {"ZAVI.CFG", "ZAVI.TMP"}) {
        SCOPED_TRACE(source);
        const auto last = std::find_if(operations.rbegin(), operations.rend(), [&](const auto& op) {
            return op.kind == FileOperationKind::kRead && op.path.ends_with(source);
        });
        ASSERT_NE(last, operations.rend());
        Session session;
        session.fake.writeFile("bbs/ZAVI.CFG", kPrevious);
        session.fake.failingOperation = static_cast<std::size_t>(operations.rend() - last);
        EXPECT_EQ(session.run(kAcceptLoaded), 255);
        const std::string& out = session.fake.stdoutBytes;
        EXPECT_NE(out.find("Cannot read " + session.fake.path("bbs") + "/" + source + "\r\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("written..."), std::string::npos);
        EXPECT_EQ(session.fake.readFile("bbs/ZAVI.CFG"), kPrevious);
        EXPECT_FALSE(session.fake.exists("bbs/ZAVI.NEW"));
    }
}

// A loaded ZAVI.CFG is a file like any other: a directory or a node text
// holding control bytes is shown with stand-ins on its confirmation screen,
// and a colour code that is no SGR parameter sends no sequence of its own
// in the preview; the file written back holds the texts as they were.
TEST(SetupConfigFilesTest, ALoadedConfigurationCannotSteerTheTerminal) {
    Session session;
    std::vector<std::string> lines = withDefaultColours({"C:\\W\x1B]0;X\x07", "D", "1", "YNS"});
    lines[4] = "6n";  // the title's colour: a cursor-position request
    lines.push_back("Old\x1B[2J text");
    lines.push_back("0");
    session.fake.writeFile("bbs/ZAVI.CFG", fileLines(lines));
    ASSERT_EQ(session.run(kAcceptLoaded), 0) << session.fake.stdoutBytes;

    const std::string& out = session.fake.stdoutBytes;
    EXPECT_NE(out.find("SPITFIRE WORK directory is: \x1B[1;37mC:\\W?]0;X?\x1B[0m"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\x1B[1;37mOld?[2J text\x1B[0m"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1B]"), std::string::npos);
    EXPECT_EQ(out.find("\x1B[2J text"), std::string::npos);
    EXPECT_EQ(out.find("\x1B[6n"), std::string::npos);
    EXPECT_EQ(session.fake.readFile("bbs/ZAVI.CFG"), fileLines(lines));
}

}  // namespace
}  // namespace zavi
