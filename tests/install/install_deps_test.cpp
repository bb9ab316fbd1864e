// scripts/install-deps.sh, which every Makefile target runs first, on a
// machine whose PATH holds only what the test puts there: with
// ZAVI_NO_INSTALL=1 it asks no package manager anything, and without
// Debian's dpkg-query it says what to do instead of trying apt-get.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

class InstallDepsTest : public ::testing::Test {
  protected:
    // A PATH of the shell and the tools the script uses, and, when
    // `debian`, stand-ins for dpkg-query and apt-get that log their calls.
    void layOutPath(bool debian) {
        fs::create_directories(bin_);
        for (const char* tool : {"bash", "grep", "id"}) {
            const ProgramOutcome found =
                runProgram({.argv = {"/bin/sh", "-c", std::string("command -v ") + tool}});
            ASSERT_EQ(found.exitCode, 0) << tool;
            fs::create_symlink(found.output.substr(0, found.output.find('\n')), bin_ / tool);
        }
        for (const char* manager : {"dpkg-query", "apt-get"}) {
            const fs::path stub = debian ? bin_ / manager : scratch_.path() / "elsewhere" / manager;
            fs::create_directories(stub.parent_path());
            writeFileBytes(stub, "#!/bin/sh\necho \"" + std::string(manager) + " $*\" >>" +
                                     log_.string() + "\n");
            ::chmod(stub.c_str(), 0755);
        }
    }

    ProgramOutcome installDeps(std::vector<std::string> environment) {
        environment.push_back("PATH=" + bin_.string());
        return runProgram(
            {.argv = {(fs::path(ZAVI_SOURCE_DIR) / "scripts/install-deps.sh").string(), "cmake",
                      "libgtest-dev"},
             .environment = environment});
    }

    std::string calls() const { return readFileBytes(log_).value_or(""); }

    ScratchDirectory scratch_{"zavi-deps-"};
    const fs::path bin_ = scratch_.path() / "bin";
    const fs::path log_ = scratch_.path() / "calls";
};

TEST_F(InstallDepsTest, WithTheSwitchNothingIsCheckedOrInstalled) {
    for (const bool debian : {true, false}) {
        SCOPED_TRACE(debian ? "Debian" : "another distribution");
        fs::remove_all(bin_);
        layOutPath(debian);
        const ProgramOutcome result = installDeps({"ZAVI_NO_INSTALL=1"});
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "");
        EXPECT_EQ(calls(), "");
    }
}

TEST_F(InstallDepsTest, WithoutDpkgQueryItNamesThePackagesAndTheSwitch) {
    layOutPath(false);
    const ProgramOutcome result = installDeps({"ZAVI_NO_INSTALL"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "No dpkg-query here to look for the Debian packages cmake libgtest-dev.\n"
              "Install them (or what your distribution calls them) and set "
              "ZAVI_NO_INSTALL=1.\n");
    EXPECT_EQ(calls(), "");
}

}  // namespace
}  // namespace zavi::testing
