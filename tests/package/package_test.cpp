// The Debian packages of this tree, built by dpkg-buildpackage from debian/
// as `make package` builds them (the test PackageBuild, which these tests
// need, builds them into the build tree's package/): their control fields,
// maintainer scripts and file lists, the programs run from the package
// unpacked with dpkg-deb into a scratch root, and the version the package,
// the build and the upstream changes give.
//
// The package's links into /etc and /var are absolute, as Debian wants links
// between top-level directories; in the scratch root they are pointed at the
// scratch root's own /etc and /var, which is where they lead once installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_parts.h"
#include "support/installed_tree.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/setup_answers.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kPackageDirectory = ZAVI_PACKAGE_DIR;

// The package `name` that the package build left, such as zavi_1.1-1_amd64.deb.
fs::path builtPackage(const std::string& name) {
    fs::path found;
    if (fs::is_directory(kPackageDirectory)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kPackageDirectory)) {
            const std::string file = entry.path().filename().string();
            if (file.starts_with(name + "_") && file.ends_with(".deb")) {
                found = entry.path();
            }
        }
    }
    return found;
}

std::string controlField(const fs::path& deb, const std::string& name) {
    ProgramOutcome result = runProgram({.argv = {"dpkg-deb", "-f", deb.string(), name}});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::string value = result.output;
    while (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

class PackageTest : public ::testing::Test {
  protected:
    // Takes the package the package build made.
    void pack() {
        deb_ = builtPackage("zavi");
        ASSERT_FALSE(deb_.empty())
            << "no zavi_*.deb in " << kPackageDirectory << ": the test PackageBuild makes it";
    }
    std::string field(const std::string& name) { return controlField(deb_, name); }
    std::string controlFile(const std::string& name) {
        ProgramOutcome result = runProgram({.argv = {"dpkg-deb", "-I", deb_.string(), name}});
        EXPECT_EQ(result.exitCode, 0) << "no " << name << ": " << result.errors;
        std::string value = result.output;
        while (!value.empty() && value.back() == '\n') {
            value.pop_back();
        }
        return value;
    }

    // Unpacks the package below root_ and points its absolute links into root_.
    void unpack() {
        ASSERT_FALSE(deb_.empty());
        ProgramOutcome result =
            runProgram({.argv = {"dpkg-deb", "-x", deb_.string(), root_.string()}});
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
        Board board = twoNodeBoard();
        board.hostDirectory = "srv/bbs/host";
        board.workDirectory = "srv/bbs/work";
        board.displayDirectory = "srv/bbs/display";
        board.programDirectory = "etc/zavi";
        board.workDirectoryText = "..\\work";
        board.displayDirectoryText = "..\\display";
        layOutBoard(board, root_);
    }

    int runGenerator() {
        return runProgram({.argv = {(root_ / "usr/bin/zavi").string()},
                           .workingDirectory = (root_ / "srv/bbs/host").string()})
            .exitCode;
    }

    // Short: the paths below the scratch root that the setup program shows
    // ("Path to zavi = ...") must fit one line of the 80-column screen,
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
    EXPECT_EQ(field("Priority"), "optional");
    const std::string depends = field("Depends");
    // The maintainer scripts make the group with addgroup.
    for (const char* package : {"adduser", "libc6", "libstdc++6"}) {
        EXPECT_NE(depends.find(package), std::string::npos) << depends;
    }
    // A minimal system has no logrotate, which rotates the logs.
    EXPECT_EQ(field("Recommends"), "logrotate");

    ASSERT_NO_FATAL_FAILURE(unpack());
    TreeListing expected = usrInstallTree();
    expected["/etc/logrotate.d"] = "dir";
    expected["/etc/logrotate.d/zavi"] = "file";
    expected["/usr/share/doc/zavi/changelog.Debian.gz"] = "file";
    expected["/usr/share/lintian"] = "dir";
    expected["/usr/share/lintian/overrides"] = "dir";
    expected["/usr/share/lintian/overrides/zavi"] = "file";
    // As unpacked, before the links are pointed into the scratch root. The
    // package build compresses the larger guides, as Debian does.
    TreeListing unpacked;
    for (const auto& [path, listed] : listTree(root_)) {
        std::string kind = listed;
        if (kind.starts_with("link -> " + root_.string())) {
            kind = "link -> " + kind.substr(8 + root_.string().size());
        }
        const bool compressedGuide =
            path.starts_with("/usr/share/doc/zavi/") && path.ends_with(".md.gz");
        unpacked[compressedGuide ? path.substr(0, path.size() - 3) : path] = kind;
    }
    EXPECT_EQ(unpacked, expected);

    // The maintainer scripts: the door users' group and what it may write,
    // what purge removes; the logrotate file is a configuration file.
    const std::string postinst = controlFile("postinst");
    for (const char* part : {"addgroup --quiet --system zavi", "chown root:zavi /var/log/zavi",
                             "chmod 2775 /var/log/zavi", "chown root:zavi /etc/zavi"}) {
        EXPECT_NE(postinst.find(part), std::string::npos) << part << " not in\n" << postinst;
    }
    EXPECT_NE(controlFile("postrm").find("rm -f /etc/zavi/ZAVI.CFG"), std::string::npos);
    EXPECT_EQ(controlFile("conffiles"), "/etc/logrotate.d/zavi");
}

// dh_strip moves the debugging symbols into a package of their own and
// leaves the programs without them and without .comment sections.
TEST_F(PackageTest, TheDebuggingSymbolsAreAPackageOfTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(pack());
    const fs::path symbols = builtPackage("zavi-dbgsym");
    ASSERT_FALSE(symbols.empty()) << "no zavi-dbgsym_*.deb in " << kPackageDirectory;
    EXPECT_EQ(controlField(symbols, "Depends"), "zavi (= " + std::string(ZAVI_VERSION) + "-1)");
    const std::string ids = controlField(symbols, "Build-Ids");
    ASSERT_NO_FATAL_FAILURE(unpack());
    for (const char* program :
         {"usr/lib/zavi/zavi", "usr/bin/zavicfg", "usr/bin/zavi-view", "usr/bin/zavi-web"}) {
        SCOPED_TRACE(program);
        ProgramOutcome sections =
            runProgram({.argv = {"readelf", "-S", "-n", (root_ / program).string()}});
        ASSERT_EQ(sections.exitCode, 0) << sections.errors;
        EXPECT_EQ(sections.output.find(".debug_info"), std::string::npos);
        EXPECT_EQ(sections.output.find(".comment"), std::string::npos);
        const std::size_t idAt = sections.output.find("Build ID: ");
        ASSERT_NE(idAt, std::string::npos) << sections.output;
        const std::string id = sections.output.substr(idAt + 10, 40);
        EXPECT_NE(ids.find(id), std::string::npos) << id << " not in " << ids;
    }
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
    answer("Path to zavi = " + (root_ / "usr/lib/zavi/zavi").string(), "y");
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

// One release, told the same in every place that names it: the Debian
// changelog's newest entry (whose date is also every packaged file's time
// stamp), the version CMake builds, the newest entry of the upstream
// CHANGELOG with the same date, and the manual pages' headers.
TEST(PackageVersion, TheDebianChangelogTheBuildAndTheUpstreamChangesAgree) {
    const fs::path source = ZAVI_SOURCE_DIR;
    const std::optional<std::string> debian = readFileBytes(source / "debian/changelog");
    const std::optional<std::string> upstream = readFileBytes(source / "CHANGELOG");
    ASSERT_TRUE(debian && upstream);

    std::smatch entry;
    ASSERT_TRUE(std::regex_search(*debian, entry, std::regex(R"(^zavi \(([0-9.]+)-([0-9]+)\) )")))
        << *debian;
    EXPECT_EQ(entry[1], ZAVI_VERSION);
    std::smatch trailer;
    ASSERT_TRUE(std::regex_search(*debian, trailer,
                                  std::regex(R"(\n -- [^\n]*>  [A-Z][a-z]{2}, ([0-9]{2}) )"
                                             R"(([A-Z][a-z]{2}) ([0-9]{4}) )")));
    const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto month = std::find(months.begin(), months.end(), trailer[2].str());
    ASSERT_NE(month, months.end());
    char date[16];
    std::snprintf(date, sizeof date, "%s-%02d-%s", trailer[3].str().c_str(),
                  static_cast<int>(month - months.begin()) + 1, trailer[1].str().c_str());

    std::smatch release;
    ASSERT_TRUE(
        std::regex_search(*upstream, release, std::regex(R"(\n([0-9.]+) \(([^)]*)\)\n---)")));
    EXPECT_EQ(release[1], ZAVI_VERSION);
    EXPECT_EQ(release[2], date)
        << "the newest release of CHANGELOG is not dated as debian/changelog";

    for (const fs::directory_entry& page : fs::directory_iterator(source / "docs/man")) {
        SCOPED_TRACE(page.path().filename().string());
        const std::optional<std::string> text = readFileBytes(page.path());
        ASSERT_TRUE(text);
        EXPECT_NE(text->find("\"zavi " + std::string(ZAVI_VERSION) + "\""), std::string::npos);
    }
}

}  // namespace
}  // namespace zavi::testing
