// The directory lock of the POSIX platform: one holder at a time, whatever
// name reaches the directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "platform/posix/posix_platform.h"
#include "support/fake_platform.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using Lock = Platform::DirectoryLock;

TEST(DirectoryLock, BelongsToTheDirectoryWhateverItsName) {
    FakePlatform files;
    fs::create_directories(files.root() / "a");
    fs::create_directories(files.root() / "b");
    fs::create_directory_symlink(files.root() / "a", files.root() / "link");
    files.writeFile("plain", "x");
    PosixPlatform first;
    PosixPlatform second;
    EXPECT_EQ(first.lockDirectory(files.path("a")), Lock::kTaken);
    EXPECT_EQ(second.lockDirectory(files.path("a")), Lock::kHeldElsewhere);
    EXPECT_EQ(second.lockDirectory(files.path("link")), Lock::kHeldElsewhere);
    // The seam names a directory exactly; another letter case is found first,
    // as the setup program does before it locks.
    EXPECT_EQ(second.lockDirectory(matchLetterCase(second, upperCase(files.path("a"))).value()),
              Lock::kHeldElsewhere);
    // The holder keeps it under another name, and gives it up for another directory.
    EXPECT_EQ(first.lockDirectory(files.path("link")), Lock::kTaken);
    EXPECT_EQ(second.lockDirectory(files.path("a")), Lock::kHeldElsewhere);
    EXPECT_EQ(first.lockDirectory(files.path("b")), Lock::kTaken);
    EXPECT_EQ(second.lockDirectory(files.path("a")), Lock::kTaken);
    EXPECT_EQ(second.lockDirectory(files.path("b")), Lock::kHeldElsewhere);
    // What is no directory cannot be locked, and the lock held before is gone.
    EXPECT_EQ(first.lockDirectory(files.path("missing")), Lock::kUnavailable);
    EXPECT_EQ(first.lockDirectory(files.path("plain")), Lock::kUnavailable);
    EXPECT_EQ(second.lockDirectory(files.path("b")), Lock::kTaken);
    // Given up on request and when the holder ends.
    {
        PosixPlatform ending;
        EXPECT_EQ(ending.lockDirectory(files.path("b")), Lock::kHeldElsewhere);
        second.unlockDirectory();
        EXPECT_EQ(ending.lockDirectory(files.path("b")), Lock::kTaken);
    }
    EXPECT_EQ(first.lockDirectory(files.path("b")), Lock::kTaken);
}

}  // namespace
}  // namespace zavi
