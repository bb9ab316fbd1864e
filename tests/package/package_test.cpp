// The Debian package of this build, made with cpack as `make package` makes
// it: its control fields and file list, and the programs run from the
// package unpacked with dpkg-deb into a scratch root.
//
// The package's links into /etc and /var are absolute, as Debian wants links
// between top-level directories; in the scratch root they are pointed at the
// scratch root's own /etc and /var, which is where they lead once installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/board_parts.h"
#include "support/command.h"
#include "support/installed_tree.h"
#include "support/scratch_directory.h"
#include "support/setup_answers.h"
#include "support/terminal_session.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

class PackageTest : public ::testing::Test {
  protected:
    // Makes the package from this build as `make package` does.
    void pack() {
        CommandResult packed = runCommand({ZAVI_CPACK, "-G", "DEB", "--config",
                                           std::string(ZAVI_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                           (work_ / "out").string()});
        ASSERT_EQ(packed.exitCode, 0) << packed.output << packed.errors;
        for (const fs::directory_entry& entry : fs::directory_iterator(work_ / "out")) {
            if (entry.path().extension() == ".deb") {
                deb_ = entry.path();
            }
        }
        ASSERT_FALSE(deb_.empty()) << "cpack made no .deb:\n" << packed.output;
    }
    std::string field(const std::string& name) {
        CommandResult result = runCommand({"dpkg-deb", "-f", deb_.string(), name});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        std::string value = result.output;
        while (!value.empty() && value.back() == '\n') {
            value.pop_back();
        }
        return value;
    }

    // Unpacks the package below root_ and points its absolute links into root_.
    void unpack() {
        ASSERT_FALSE(deb_.empty());
        CommandResult result = runCommand({"dpkg-deb", "-x", deb_.string(), root_.string()});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
            if (entry.is_symlink() && fs::read_symlink(entry.path()).is_absolute()) {
                const fs::path target = root_ / fs::read_symlink(entry.path()).relative_path();
                fs::remove(entry.path());
                fs::create_symlink(target, entry.path());
            }
        }
    }

    // Everything below /usr in the scratch root.
    TreeListing usrTree() const {
        TreeListing tree;
        for (const auto& [path, kind] : listTree(root_)) {
            if (path.starts_with("/usr")) {
                tree[path] = kind.starts_with("link") ? "link" : kind;
            }
        }
        return tree;
    }

    // A board of two nodes below /srv/bbs of the scratch root, configured in
    // /etc/zavi/ZAVI.CFG with directories relative to the host's.
    void layOutBoardForThePackage() {
        Board board;
        board.hostDirectory = "srv/bbs/host";
        board.workDirectory = "srv/bbs/work";
        board.displayDirectory = "srv/bbs/display";
        board.programDirectory = "etc/zavi";
        board.workDirectoryText = "..\\work";
        board.displayDirectoryText = "..\\display";
        board.users = {person("Ann Example", "Springfield")};
        board.nodes = {callerNode(0), emptyNode()};
        layOutBoard(board, root_);
    }

    int runGenerator() {
        CommandOptions host;
        host.workingDirectory = (root_ / "srv/bbs/host").string();
        return runCommand({(root_ / "usr/bin/zavi").string()}, host).exitCode;
    }

    // Short: the paths below the scratch root that the setup program shows
    // ("Path to ZAVI.EXE = ...") must fit one line of the 80-column screen,
    // where the test waits for them.
    ScratchDirectory scratch_{"zpk."};
    const fs::path& work_ = scratch_.path();
    const fs::path root_ = work_ / "r";
    fs::path deb_;
};

TEST_F(PackageTest, ControlFieldsAndFileList) {
    ASSERT_NO_FATAL_FAILURE(pack());
    EXPECT_EQ(field("Package"), "zavi");
    EXPECT_EQ(field("Version"), std::string(ZAVI_VERSION) + "-1");
    EXPECT_EQ(field("Section"), "comm");
    const std::string depends = field("Depends");
    for (const char* library : {"libc6", "libstdc++6"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    }

    ASSERT_NO_FATAL_FAILURE(unpack());
    TreeListing expected = usrInstallTree();
    expected["/usr/share/doc/zavi/changelog.Debian.gz"] = "file";
    expected["/usr/share/lintian"] = "dir";
    expected["/usr/share/lintian/overrides"] = "dir";
    expected["/usr/share/lintian/overrides/zavi"] = "file";
    // As unpacked, before the links are pointed into the scratch root.
    TreeListing unpacked = listTree(root_);
    for (auto& [path, kind] : unpacked) {
        if (kind.starts_with("link -> " + root_.string())) {
            kind = "link -> " + kind.substr(8 + root_.string().size());
        }
    }
    EXPECT_EQ(unpacked, expected);

    CommandResult control = runCommand({"dpkg-deb", "-I", deb_.string(), "postrm"});
    EXPECT_EQ(control.exitCode, 0) << "no postrm: " << control.errors;
    EXPECT_NE(control.output.find("rm -f /etc/zavi/ZAVI.CFG"), std::string::npos);
}

TEST_F(PackageTest, TheGeneratorReadsEtcZaviAndNeverWritesBelowUsr) {
    ASSERT_NO_FATAL_FAILURE(pack());
    ASSERT_NO_FATAL_FAILURE(unpack());
    layOutBoardForThePackage();
    const TreeListing usrBefore = usrTree();

    ASSERT_EQ(runGenerator(), 0);
    std::optional<std::string> bulletin = readFileBytes(root_ / "srv/bbs/display/SFNOD1.BBS");
    ASSERT_TRUE(bulletin);
    EXPECT_NE(bulletin->find("Ann Example"), std::string::npos);
    EXPECT_EQ(usrTree(), usrBefore);

    // Without a configuration the log beside the program is used: through
    // its link it lands in /var/log/zavi. The error report's waits are real.
    fs::remove(root_ / "etc/zavi/ZAVI.CFG");
    ASSERT_EQ(runGenerator(), 255);
    std::optional<std::string> log = readFileBytes(root_ / "var/log/zavi/ZAVI.ERR");
    ASSERT_TRUE(log) << "no log in /var/log/zavi";
    EXPECT_NE(log->find("Error 01 = Could not open"), std::string::npos) << *log;
    EXPECT_EQ(usrTree(), usrBefore);
}

TEST_F(PackageTest, TheSetupProgramWritesEtcZaviThroughTheLinks) {
    ASSERT_NO_FATAL_FAILURE(pack());
    ASSERT_NO_FATAL_FAILURE(unpack());
    layOutBoardForThePackage();
    fs::remove(root_ / "etc/zavi/ZAVI.CFG");
    const TreeListing usrBefore = usrTree();

    SessionOptions options;
    options.argv = {(root_ / "usr/bin/zavicfg").string()};
    options.workingDirectory = work_.string();
    options.environment = {"PATH=" + (root_ / "usr/bin").string()};
    TerminalSession session(options);
    auto answer = [&](const std::string& text, const std::string& keys) {
        answerWhenShown(session, text, keys);
    };
    answer("Do you have ANSI.SYS loaded? [Y/n]", "y");
    answer("Path to ZAVI.EXE = " + (root_ / "usr/lib/zavi/zavi").string(), "y");
    answer("as a new file!", "\r");
    answer("New ZAVI.CFG directory is:", "y");
    answer("Enter path to SPITFIRE work directory:", "..\\work\r");
    answer("SPITFIRE WORK directory is:", "y");
    answer("Enter path to SPITFIRE display directory:", "..\\display\r");
    answer("SPITFIRE DISPLAY directory is:", "y");
    answerNodeCountAndFlags(session, "2");
    for (int node = 1; node <= 2; ++node) {
        answerNodePair(session, node, "Waiting", "0");
    }
    answer("New ZAVI.CFG written...", "\r");
    ASSERT_EQ(session.waitForExit(), 0) << session.screen().screenText();

    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root_ / "etc/zavi/ZAVI.CFG")));
    EXPECT_TRUE(fs::is_symlink(root_ / "usr/lib/zavi/ZAVI.CFG"));
    EXPECT_EQ(usrTree(), usrBefore);
    EXPECT_EQ(runGenerator(), 0);
}

}  // namespace
}  // namespace zavi::testing
