// The real generator run by root on a board whose host, work and display
// directories belong to the board's user, as docs/linux.md lays them out.
// Every file it reads or writes (the drop file, the status and user files,
// the speed files, both bulletins, both ZAVI.ERR and the ZAVI.CFG beside a
// program in the user's directory) follows that user's symbolic link only
// where the user could do the same without it, and is written only when it
// is a regular file. A refusal is the error that file already has, the
// entry says why ("... is a link of user 4242 to a file of user 0; ..."),
// and nothing of what the link leads to is written, read or shown. The
// sysop's own links, and the user's links to the user's own files, keep
// working.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/catching_files.h"
#include "support/other_user.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kSecret[] = "SECRET";
// A caller whose name makes the plain bulletin a shell script that runs
// `touch RAN`, were it written where a shell reads scripts.
constexpr char kScriptName[] = "x;touch RAN;#";

std::string notRegularText(const std::string& path) {
    return path + " is not a regular file; only regular files are written.";
}

// Gives `path` and everything below it to the board's user.
void giveToUser(const fs::path& path) {
    ASSERT_EQ(::lchown(path.c_str(), kOtherUser, kOtherGroup), 0);
    if (fs::is_directory(fs::symlink_status(path))) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), kOtherUser, kOtherGroup), 0);
        }
    }
}

// A board below `root`: host/ with SFDOORS.DAT, host/work/ and
// host/display/, all the board user's; bin/ with the program and ZAVI.CFG,
// root's; private/, root's alone, with root's secret.
struct UserBoard {
    explicit UserBoard(const fs::path& root) : root(root) {
        Board board;
        board.users = {person(kScriptName, "Springfield"), person("Bob Other", "Shelbyville")};
        board.nodes = {callerNode(0), callerNode(1, 'L', "2400 \r\n")};
        board.dropSpeed = "14400";
        board.workDirectory = "host/work";
        board.displayDirectory = "host/display";
        layOutBoard(board, root);
        installCopy(builtProgram("zavi"), program());
        ::chmod(root.c_str(), 0755);
        giveToUser(root / "host");
        makeDirectoryOf(0, 0, 0700, root / "private");
        makeFileOf(0, 0, 0600, secret(), kSecret);
    }
    fs::path program() const { return root / "bin/zavi"; }
    fs::path secret() const { return root / "private/secret"; }
    ProgramOutcome run() const {
        return runProgram(ProgramRun{{program().string()}, (root / "host").string(), {}});
    }
    std::string log(const char* where) const { return readFileBytes(root / where).value_or(""); }
    // Replaces `where` by the board user's link to `target`; the reason a
    // refusal of it gives.
    std::string plantUsersLink(const char* where, const fs::path& target, uid_t fileOwner = 0) {
        const fs::path link = root / where;
        fs::remove(link);
        makeLinkOf(kOtherUser, kOtherGroup, target, link);
        return foreignLinkText(link, kOtherUser, fileOwner);
    }
    // True when no file of the board, the program's directory or the
    // program's output holds anything of root's files.
    void expectNothingLeaked(const ProgramOutcome& outcome) const {
        for (const char* directory : {"host", "bin"}) {
            for (const fs::directory_entry& entry :
                 fs::recursive_directory_iterator(root / directory)) {
                if (entry.is_regular_file() && !entry.is_symlink()) {
                    const std::string bytes = readFileBytes(entry.path()).value_or("");
                    EXPECT_EQ(bytes.find(kSecret), std::string::npos) << entry.path();
                    EXPECT_EQ(bytes.find("HOME="), std::string::npos) << entry.path();
                }
            }
        }
        EXPECT_EQ(outcome.output.find(kSecret), std::string::npos) << outcome.output;
    }

    fs::path root;
};

// The log holds an entry of error `error` ("04") whose second line is `reason`.
void expectEntryWithReason(const std::string& log, const std::string& error,
                           const std::string& reason) {
    const std::size_t entry = log.find("Error " + error + " = ");
    ASSERT_NE(entry, std::string::npos) << log;
    const std::size_t secondLine = log.find("\r\n", entry) + 2;
    EXPECT_EQ(log.substr(secondLine, 11 + reason.size() + 2), "           " + reason + "\r\n")
        << log;
}

struct PlantedCase {
    std::string name;
    // Plants the link; returns the reason line the entry must hold.
    std::function<std::string(UserBoard&)> plant;
    int error;
    const char* log;  // where the entry of `error` lands
    // What the link leads to, below the root, and what it must still hold
    // (nothing: it must not exist).
    const char* victim = "private/secret";
    const char* victimBytes = kSecret;
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<PlantedCase> kPlantedCases = {
    // Writes.
    {"SpeedFile", [](UserBoard& b) { return b.plantUsersLink("host/work/ZAVI1.DAT", b.secret()); },
     4, "host/work/ZAVI.ERR"},
    // A link that leads to no file yet, in root's directory: such as one
    // where a shell reads the scripts it runs at a login.
    {"PlainBulletinToANewFile",
     [](UserBoard& b) {
         return b.plantUsersLink("host/display/SFNOD1.BBS", b.root / "private/z.sh");
     },
     7, "host/work/ZAVI.ERR", "private/z.sh", nullptr},
    {"ColourBulletin",
     [](UserBoard& b) { return b.plantUsersLink("host/display/SFNOD1.CLR", b.secret()); }, 8,
     "host/work/ZAVI.ERR"},
    // The log refused is error 09, logged beside the program before the
    // error it was to hold (here 06: no user file).
    {"WorkDirectoryLog",
     [](UserBoard& b) {
         fs::remove(b.root / "host/work/SFUSERS.DAT");
         return b.plantUsersLink("host/work/ZAVI.ERR", b.secret());
     },
     9, "bin/zavi.ERR"},
    // A work directory that the user replaced by a link to root's
    // directory: everything written in it is refused, its log too.
    {"WorkDirectoryItself",
     [](UserBoard& b) {
         fs::rename(b.root / "host/work", b.root / "host/elsewhere");
         return b.plantUsersLink("host/work", b.root / "private");
     },
     4, "bin/zavi.ERR", "private/ZAVI1.DAT", nullptr},
    // Reads.
    {"DropFile", [](UserBoard& b) { return b.plantUsersLink("host/SFDOORS.DAT", b.secret()); }, 2,
     "host/work/ZAVI.ERR"},
    // Another process's environment, which only root may read.
    {"StatusFile",
     [](UserBoard& b) {
         return b.plantUsersLink("host/work/SFWHOSON.DAT",
                                 "/proc/" + std::to_string(::getpid()) + "/environ");
     },
     5, "host/work/ZAVI.ERR"},
    {"UserFile",
     [](UserBoard& b) {
         makeFileOf(
             0, 0, 0600, b.root / "private/users",
             userRecordBytes(person(kSecret, kSecret)) + userRecordBytes(person(kSecret, kSecret)));
         return b.plantUsersLink("host/work/SFUSERS.DAT", b.root / "private/users");
     },
     6, "host/work/ZAVI.ERR"},
    // A program in a directory of the user's, whose ZAVI.CFG the user made
    // a link to root's file.
    {"ConfigurationBesideAProgramOfTheUsersDirectory",
     [](UserBoard& b) {
         giveToUser(b.root / "bin");
         return b.plantUsersLink("bin/ZAVI.CFG", b.secret());
     },
     1, "bin/zavi.ERR"},
};

class PlantedLinkTest : public ::testing::TestWithParam<PlantedCase> {
  protected:
    void SetUp() override {
        if (!runningAsRoot()) {
            GTEST_SKIP() << kNeedsRoot;
        }
    }
    ScratchDirectory root_{"zavi-links-"};
};

TEST_P(PlantedLinkTest, IsNotFollowedAndTheErrorOfItsFileSaysWhy) {
    const PlantedCase& c = GetParam();
    UserBoard board(root_.path());
    const std::string reason = c.plant(board);
    const ProgramOutcome outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 255) << outcome.output;
    if (c.victimBytes) {
        EXPECT_EQ(readFileBytes(root_.path() / c.victim), c.victimBytes);
    } else {
        EXPECT_FALSE(fs::exists(root_.path() / c.victim));
    }
    EXPECT_FALSE(fs::exists(root_.path() / "host/RAN"));
    EXPECT_EQ(namesIn(root_.path() / "private").count("ZAVI.ERR"), 0u);
    board.expectNothingLeaked(outcome);
    expectEntryWithReason(board.log(c.log), (c.error < 10 ? "0" : "") + std::to_string(c.error),
                          reason);
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedLinkTest, ::testing::ValuesIn(kPlantedCases),
                         [](const auto& info) { return info.param.name; });

// Another node's speed file is the one file whose failure the run gets over:
// refused, its row shows no speed, the console says why, and the run ends
// well.
TEST(PlantedLinks, AnotherNodesSpeedFileRefusedLeavesItsRowWithoutASpeed) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root("zavi-links-");
    UserBoard board(root.path());
    const std::string reason = board.plantUsersLink("host/work/ZAVI2.DAT", board.secret());
    const ProgramOutcome outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(
        outcome.output.find("/ZAVI2.DAT file.\n" + reason + "\nError Handled.  Continuing on!\n"),
        std::string::npos)
        << outcome.output;
    const std::string bulletin = board.log("host/display/SFNOD1.BBS");
    EXPECT_NE(bulletin.find("Bob Other"), std::string::npos) << bulletin;
    board.expectNothingLeaked(outcome);
}

// The log beside the program is the last place to log in; refused, the
// console alone tells the story, and why.
TEST(PlantedLinks, ALinkAsTheLogBesideTheProgramLeavesTheAccountOnTheConsole) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root("zavi-links-");
    UserBoard board(root.path());
    giveToUser(root.path() / "bin");
    fs::remove(root.path() / "bin/ZAVI.CFG");  // error 01: logged beside the program
    const std::string reason = board.plantUsersLink("bin/ZAVI.ERR", board.secret());
    const ProgramOutcome outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(readFileBytes(board.secret()), kSecret);
    EXPECT_NE(outcome.output.find(" file.\n" + reason + "\n"), std::string::npos) << outcome.output;
}

// Where anybody may give any file another name, a second name of root's
// file in the user's work directory is refused as a link of that user.
TEST(PlantedLinks, WhereHardLinksAreOpenASecondNameOfRootsFileIsRefusedToo) {
    UnprotectedHardLinks unprotected;
    if (!unprotected.active()) {
        GTEST_SKIP() << unprotected.why();
    }
    ScratchDirectory root("zavi-links-");
    UserBoard board(root.path());
    const fs::path speedFile = root.path() / "host/work/ZAVI1.DAT";
    fs::remove(speedFile);
    fs::create_hard_link(board.secret(), speedFile);
    const ProgramOutcome outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(readFileBytes(board.secret()), kSecret);
    expectEntryWithReason(board.log("host/work/ZAVI.ERR"), "04",
                          foreignLinkText(speedFile, kOtherUser, 0));
}

// A FIFO that someone reads, and a terminal reached through root's own
// link, under the speed file's name: neither gets a byte.
TEST(PlantedLinks, WhatIsNotARegularFileIsRefusedWithoutAByteWritten) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root("zavi-links-");
    UserBoard board(root.path());
    const fs::path speedFile = root.path() / "host/work/ZAVI1.DAT";
    fs::remove(speedFile);
    const CatchingFifo fifo(speedFile);
    const CatchingTerminal terminal;

    struct Case {
        std::string name;
        const std::function<bool()> caughtBytes;
        std::string refused;
    };
    const std::vector<Case> cases = {
        {"a FIFO someone reads", [&] { return fifo.caughtBytes(); }, speedFile.string()},
        {"root's link to a terminal", [&] { return terminal.caughtBytes(); }, terminal.path()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused == terminal.path()) {
            fs::remove(speedFile);
            fs::create_symlink(terminal.path(), speedFile);
        }
        fs::remove(root.path() / "host/work/ZAVI.ERR");
        const ProgramOutcome outcome = board.run();
        EXPECT_EQ(outcome.exitCode, 255);
        EXPECT_FALSE(c.caughtBytes());
        expectEntryWithReason(board.log("host/work/ZAVI.ERR"), "04", notRegularText(c.refused));
    }
}

// The package's ZAVI.ERR beside the program is root's link into the log
// directory; the board user's links to the user's own files and
// directories are as good as the files themselves, and one to root's file
// that everybody may read may be read. All are followed, run after run
// (the second finds the speed file the first made, root's, in the user's
// directory).
TEST(PlantedLinks, TheSysopsOwnLinksAndTheUsersLinksToItsOwnFilesAreFollowed) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root("zavi-links-");
    UserBoard board(root.path());
    makeDirectoryOf(0, kOtherGroup, 02775, root.path() / "log");
    makeLinkOf(0, 0, root.path() / "log/ZAVI.ERR", root.path() / "bin/ZAVI.ERR");
    makeDirectoryOf(kOtherUser, kOtherGroup, 0755, root.path() / "host/speeds");
    fs::remove(root.path() / "host/work/ZAVI1.DAT");
    board.plantUsersLink("host/work/ZAVI1.DAT", "../speeds/ZAVI1.DAT");
    fs::rename(root.path() / "host/work/SFUSERS.DAT", root.path() / "host/speeds/SFUSERS.DAT");
    ::chmod((root.path() / "host/speeds/SFUSERS.DAT").c_str(), 0600);
    board.plantUsersLink("host/work/SFUSERS.DAT", root.path() / "host/speeds/SFUSERS.DAT");
    makeDirectoryOf(0, 0, 0755, root.path() / "public");
    makeFileOf(0, 0, 0644, root.path() / "public/ZAVI2.DAT", "2400 \r\n");
    board.plantUsersLink("host/work/ZAVI2.DAT", root.path() / "public/ZAVI2.DAT");

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const ProgramOutcome outcome = board.run();
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_EQ(readFileBytes(root.path() / "host/speeds/ZAVI1.DAT"), "14400 \r\n");
        const std::string bulletin = board.log("host/display/SFNOD1.BBS");
        EXPECT_NE(bulletin.find("Bob Other"), std::string::npos) << bulletin;
        EXPECT_NE(bulletin.find("2400"), std::string::npos) << bulletin;
    }

    fs::remove(root.path() / "bin/ZAVI.CFG");
    const ProgramOutcome outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_NE(board.log("log/ZAVI.ERR").find("Error 01 = Could not open"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(root.path() / "bin/ZAVI.ERR"));
}

}  // namespace
}  // namespace zavi::testing
