// `cmake --install` of this build (what `make install` runs), with DESTDIR
// into a scratch directory: the files, the links beside the generator and
// where they lead for each kind of prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/installed_tree.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// Each test starts with an empty scratch directory that stands in for the root of the file system.
// install() runs CMake as a child process with DESTDIR set to it, and the test then looks at what
// landed below. listTree gives that tree as a map from a path seen from the scratch root, such as
// "/usr/bin/zavi", to a short text such as "dir", "file", "exec" or "link -> target". The tests
// need a finished build in ZAVI_BUILD_DIR.
class InstallTest : public ::testing::Test {
  protected:
    ProgramOutcome install(const std::string& prefix) {
        return runProgram({.argv = {ZAVI_CMAKE, "--install", ZAVI_BUILD_DIR, "--prefix", prefix},
                           .environment = {"DESTDIR=" + destdir_.string()}});
    }

    ScratchDirectory scratch_{"zavi-install-"};
    // Refers into scratch_, which therefore has to be declared first: members are initialised in
    // the order of their declaration.
    const fs::path& destdir_ = scratch_.path();
};

TEST_F(InstallTest, UnderUsrEveryFileLandsWhereThePackageHasIt) {
    ProgramOutcome result = install("/usr");
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    // The two listings are compared whole, so an extra file fails the test as much as a missing
    // one.
    EXPECT_EQ(listTree(destdir_), usrInstallTree());
}

TEST_F(InstallTest, TheLinksLeadToTheConfigurationAndLogDirectoriesOfThePrefix) {
    struct Case {
        std::string prefix;
        std::string configDirectory;
        std::string logDirectory;
    };
    const std::vector<Case> cases = {
        {"/usr", "/etc/zavi", "/var/log/zavi"},
        {"/usr/local", "/usr/local/etc/zavi", "/usr/local/var/log/zavi"},
        {"/usr/local/", "/usr/local/etc/zavi", "/usr/local/var/log/zavi"},
        {"/opt/zavi", "/etc/opt/zavi", "/var/opt/zavi/log"},
        {"/home/bbs/.local", "/home/bbs/.local/etc/zavi", "/home/bbs/.local/var/log/zavi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("prefix " + c.prefix);
        // "/usr/local" and "/usr/local/" install to the same paths, so what the first left behind
        // could pass for the work of the second.
        fs::remove_all(destdir_);
        ProgramOutcome result = install(c.prefix);
        ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
        // The paths in the listing have no doubled slash: "/usr/local/" is cut to "/usr/local",
        // which makes the first key "/usr/local/bin/zavi".
        const std::string prefix =
            c.prefix.back() == '/' ? c.prefix.substr(0, c.prefix.size() - 1) : c.prefix;
        TreeListing tree = listTree(destdir_);
        EXPECT_EQ(tree[prefix + "/bin/zavi"], "link -> ../lib/zavi/zavi");
        EXPECT_EQ(tree[prefix + "/lib/zavi/zavi"], "exec");
        // The target is the path on the running system, without the scratch directory in front of
        // it.
        EXPECT_EQ(tree[prefix + "/lib/zavi/ZAVI.CFG"],
                  "link -> " + c.configDirectory + "/ZAVI.CFG");
        EXPECT_EQ(tree[prefix + "/lib/zavi/ZAVI.ERR"], "link -> " + c.logDirectory + "/ZAVI.ERR");
        EXPECT_EQ(tree[c.configDirectory], "dir");
        EXPECT_EQ(tree[c.logDirectory], "dir");
        EXPECT_EQ(tree[prefix + "/share/man/man5/zavi.cfg.5.gz"], "file");
    }
}

TEST_F(InstallTest, AConfigurationMadeByHandBesideTheProgramIsKept) {
    // No leading slash on the right: operator/ would drop destdir_ for an absolute path and name
    // the host's own /usr.
    const fs::path handMade = destdir_ / "usr/lib/zavi/ZAVI.CFG";
    writeFileBytes(handMade, "C:\\SF\\WORK\r\n");
    ProgramOutcome result = install("/usr");
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    // Reading follows links, so equal contents alone would not show that the file itself is still
    // there.
    EXPECT_FALSE(fs::is_symlink(handMade));
    EXPECT_EQ(readFileBytes(handMade), "C:\\SF\\WORK\r\n");
    EXPECT_NE(result.errors.find("Kept " + handMade.string()), std::string::npos) << result.errors;

    // A second install over the first replaces its links and keeps the rest.
    ASSERT_EQ(install("/usr").exitCode, 0);
    EXPECT_EQ(readFileBytes(handMade), "C:\\SF\\WORK\r\n");
    EXPECT_EQ(listTree(destdir_)["/usr/bin/zavi"], "link -> ../lib/zavi/zavi");
}

TEST_F(InstallTest, TheInstalledManualPagesAreTheSourcePagesCompressed) {
    ASSERT_EQ(install("/usr").exitCode, 0);
    for (const char* page : {"man1/zavi.1", "man1/zavicfg.1", "man1/zavi-view.1", "man1/zavi-web.1",
                             "man5/zavi.cfg.5"}) {
        SCOPED_TRACE(page);
        const fs::path installed = destdir_ / "usr/share/man" / (std::string(page) + ".gz");
        ProgramOutcome unpacked = runProgram({.argv = {"gzip", "-dc", installed.string()}});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.errors;
        // filename() drops the section directory: "man1/zavi.1" is compared with docs/man/zavi.1.
        EXPECT_EQ(unpacked.output, readFileBytes(fs::path(ZAVI_SOURCE_DIR) / "docs/man" /
                                                 fs::path(page).filename()));
    }
}

}  // namespace
}  // namespace zavi::testing
