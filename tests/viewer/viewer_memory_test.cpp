// zavi-view shows a bulletin of any size in a constant amount of memory: the
// real program, under an address-space limit a quarter the size of the file,
// shows a file full of pause codes whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_run.h"
#include "support/sanitizers.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kAddressSpace = 16 << 20;  // 16 MiB for the whole program
constexpr int kBlocks = 1024;                    // of 64 KiB: a file of 64 MiB

TEST(ViewerMemory, ABulletinFourTimesItsAddressSpaceIsShownWhole) {
#ifdef ZAVI_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves far more address space than the limit";
#endif
    ScratchDirectory scratch("zavi-view-");
    const fs::path file = scratch.path() / "SFNOD1.BBS";
    // A name and a pause code, over and over: each pause once cost the
    // viewer some 54 bytes.
    const std::string block = repeat("Ann\x10", 16 * 1024);
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < kBlocks; ++i) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        ASSERT_TRUE(out.good());
    }
    const fs::path shown = scratch.path() / "shown";
    const std::string program = builtProgram("zavi-view").string();
    // A shell sets the limit, then becomes the viewer, its output going to a
    // file rather than into the test's memory.
    const ProgramOutcome outcome =
        runProgram({.argv = {"/bin/sh", "-c",
                             "ulimit -v " + std::to_string(kAddressSpace / 1024) +
                                 " && exec \"$0\" \"$1\" > \"$2\"",
                             program, file.string(), shown.string()}});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
    // Every name, no pause shown (standard input is no terminal), and the
    // colours reset at the end.
    EXPECT_EQ(fs::file_size(shown), 3u * 16 * 1024 * kBlocks + 4);
    std::ifstream result(shown, std::ios::binary);
    std::string start(12, '\0');
    result.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, "AnnAnnAnnAnn");
    result.seekg(-7, std::ios::end);
    std::string end(7, '\0');
    result.read(end.data(), static_cast<std::streamsize>(end.size()));
    EXPECT_EQ(end, "Ann\x1B[0m");
}

}  // namespace
}  // namespace zavi::testing
