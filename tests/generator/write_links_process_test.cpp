// The real generator run by root on a board where another user may write the
// directories: every file it writes (the own speed file, both bulletins, the
// work directory's ZAVI.ERR and the one beside the program) follows a
// symbolic link only when root, or the sole owner of the link's directory,
// made it, and is written only when it is a regular file. A refusal is the
// error that file already has, and the entry says why. The sysop's own links
// keep working.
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

std::string foreignLinkText(const fs::path& link) {
    return fs::canonical(link.parent_path()).string() + "/" + link.filename().string() +
           " is a symbolic link that another user made; such a link is not followed.";
}

std::string notRegularText(const std::string& path) {
    return path + " is not a regular file; only regular files are written.";
}

// A board below `root` whose directories another user's group may write.
struct SharedBoard {
    explicit SharedBoard(const fs::path& root) : root(root) {
        Board board;
        board.users = {person("Ann Example", "Springfield")};
        board.nodes = {callerNode(0)};
        board.dropSpeed = "14400";
        layOutBoard(board, root);
        installCopy(builtProgram("zavi"), program());
        for (const char* directory : {"work", "display", "bin"}) {
            makeDirectoryOf(0, kOtherGroup, 0775, root / directory);
        }
        secret = root / "secret";
        writeFileBytes(secret, kSecret);
        ::chmod(secret.c_str(), 0600);
    }
    fs::path program() const { return root / "bin/zavi"; }
    ProgramOutcome run() const {
        return runProgram(ProgramRun{{program().string()}, (root / "host").string(), {}});
    }
    std::string log(const char* where) const { return readFileBytes(root / where).value_or(""); }

    fs::path root;
    fs::path secret;
};

struct PlantedCase {
    std::string name;
    // Plants the link or the file; returns the reason line the entry must hold.
    std::function<std::string(SharedBoard&)> plant;
    int error;
    const char* log;  // where the entry of `error` lands
    // The file the link leads to, below the root, and what it must still hold.
    const char* victim = "secret";
    const char* victimBytes = kSecret;
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.name;
}

std::string plantForeignLink(SharedBoard& board, const char* where) {
    const fs::path link = board.root / where;
    fs::remove(link);
    makeLinkOf(kOtherUser, kOtherGroup, board.secret, link);
    return foreignLinkText(link);
}

const std::vector<PlantedCase> kPlantedCases = {
    {"SpeedFile", [](SharedBoard& b) { return plantForeignLink(b, "work/ZAVI1.DAT"); }, 4,
     "work/ZAVI.ERR"},
    {"PlainBulletin", [](SharedBoard& b) { return plantForeignLink(b, "display/SFNOD1.BBS"); }, 7,
     "work/ZAVI.ERR"},
    {"ColourBulletin", [](SharedBoard& b) { return plantForeignLink(b, "display/SFNOD1.CLR"); }, 8,
     "work/ZAVI.ERR"},
    // The log refused is error 09, logged beside the program before the
    // error it was to hold (here 06: no user file).
    {"WorkDirectoryLog",
     [](SharedBoard& b) {
         fs::remove(b.root / "work/SFUSERS.DAT");
         return plantForeignLink(b, "work/ZAVI.ERR");
     },
     9, "bin/zavi.ERR"},
    // A work directory that the other user replaced by a link: everything
    // written in it is refused, its log too.
    {"WorkDirectoryItself",
     [](SharedBoard& b) {
         makeDirectoryOf(0, kOtherGroup, 0775, b.root);
         fs::rename(b.root / "work", b.root / "elsewhere");
         makeLinkOf(kOtherUser, kOtherGroup, b.root / "elsewhere", b.root / "work");
         return foreignLinkText(b.root / "work");
     },
     4, "bin/zavi.ERR", "elsewhere/ZAVI1.DAT", "9600 \r\n"},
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
    SharedBoard board(root_.path());
    const std::string reason = c.plant(board);
    const ProgramOutcome outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 255) << outcome.output;
    EXPECT_EQ(readFileBytes(root_.path() / c.victim), c.victimBytes);
    EXPECT_FALSE(fs::exists(root_.path() / "elsewhere/ZAVI.ERR"));
    const std::string log = board.log(c.log);
    const std::string error = c.error < 10 ? "0" + std::to_string(c.error) : "";
    const std::size_t entry = log.find("Error " + error + " = ");
    ASSERT_NE(entry, std::string::npos) << log;
    // The reason follows the first line of that entry.
    const std::size_t secondLine = log.find("\r\n", entry) + 2;
    EXPECT_EQ(log.substr(secondLine, 11 + reason.size() + 2), "           " + reason + "\r\n")
        << log;
}

INSTANTIATE_TEST_SUITE_P(Files, PlantedLinkTest, ::testing::ValuesIn(kPlantedCases),
                         [](const auto& info) { return info.param.name; });

// The log beside the program is the last place to log in; refused, the
// console alone tells the story, and why.
TEST(PlantedLinks, ALinkAsTheLogBesideTheProgramLeavesTheAccountOnTheConsole) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root("zavi-links-");
    SharedBoard board(root.path());
    fs::remove(root.path() / "bin/ZAVI.CFG");  // error 01: logged beside the program
    const std::string reason = plantForeignLink(board, "bin/ZAVI.ERR");
    const ProgramOutcome outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_EQ(readFileBytes(board.secret), kSecret);
    EXPECT_NE(outcome.output.find(" file.\n" + reason + "\n"), std::string::npos) << outcome.output;
}

// A FIFO that someone reads, and a terminal reached through root's own
// link, under the speed file's name: neither gets a byte.
TEST(PlantedLinks, WhatIsNotARegularFileIsRefusedWithoutAByteWritten) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root("zavi-links-");
    SharedBoard board(root.path());
    const fs::path speedFile = root.path() / "work/ZAVI1.DAT";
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
        fs::remove(root.path() / "work/ZAVI.ERR");
        const ProgramOutcome outcome = board.run();
        EXPECT_EQ(outcome.exitCode, 255);
        EXPECT_FALSE(c.caughtBytes());
        const std::string log = board.log("work/ZAVI.ERR");
        EXPECT_NE(log.find("Error 04 = Could not create"), std::string::npos) << log;
        EXPECT_NE(log.find("\r\n           " + notRegularText(c.refused) + "\r\n"),
                  std::string::npos)
            << log;
    }
}

// The package's ZAVI.ERR beside the program is root's link into the log
// directory; a board owner's link in a directory only that owner may write
// is as good as a file there. Both are followed.
TEST(PlantedLinks, TheSysopsOwnLinksAreFollowed) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root("zavi-links-");
    SharedBoard board(root.path());
    makeDirectoryOf(0, kOtherGroup, 0775, root.path() / "log");
    makeLinkOf(0, 0, root.path() / "log/ZAVI.ERR", root.path() / "bin/ZAVI.ERR");
    makeDirectoryOf(kOtherUser, kOtherGroup, 0755, root.path() / "work");
    makeDirectoryOf(kOtherUser, kOtherGroup, 0755, root.path() / "speeds");
    fs::remove(root.path() / "work/ZAVI1.DAT");
    makeLinkOf(kOtherUser, kOtherGroup, "../speeds/ZAVI1.DAT", root.path() / "work/ZAVI1.DAT");

    ProgramOutcome outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(readFileBytes(root.path() / "speeds/ZAVI1.DAT"), "14400 \r\n");

    fs::remove(root.path() / "bin/ZAVI.CFG");
    outcome = board.run();
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_NE(board.log("log/ZAVI.ERR").find("Error 01 = Could not open"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(root.path() / "bin/ZAVI.ERR"));
}

}  // namespace
}  // namespace zavi::testing
