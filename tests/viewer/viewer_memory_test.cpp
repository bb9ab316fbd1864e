// zavi-view shows a bulletin of any size in a constant amount of memory: the
// real program, under an address-space limit a quarter the size of the file,
// shows a file full of pause codes whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_directory.h"
#include "support/test_files.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAVI_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZAVI_ADDRESS_SANITIZER 1
#endif

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kAddressSpace = 16 << 20;  // 16 MiB for the whole program
constexpr int kBlocks = 1024;               // of 64 KiB: a file of 64 MiB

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
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{kAddressSpace, kAddressSpace};
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(shown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::setrlimit(RLIMIT_AS, &limit) != 0 || in < 0 || out < 0 ||
            ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0) {
            ::_exit(126);
        }
        ::execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
