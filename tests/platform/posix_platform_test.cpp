// The POSIX platform against the real file system: what opens and what does
// not, positional reads and buffered writes, lock checks against another
// process, and the code page 437 conversions at the edges. (How DOS paths
// find files whatever their letter case is host_path_test.cpp's.)
#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "support/lock_holder.h"
#include "support/scratch_directory.h"

namespace zavi {
namespace {

using testing::FakePlatform;
using testing::LockHolder;

// A DOS path opened the way the programs open it.
std::unique_ptr<InputFile> openDos(Platform& platform, std::string_view dosPath,
                                   LockCheck lock = LockCheck::kIgnore) {
    // The DOS path is turned into a host path first, and openForReading then searches the other
    // letter cases, so a test through this helper covers both steps. The lock is left unchecked
    // unless a caller asks for the check.
    return openForReading(platform, hostPath(platform, dosPath), lock);
}

TEST(PathTest, DirectoriesAndMissingFilesDoNotOpen) {
    FakePlatform platform;
    // The file is there so that "work" exists as a directory; the open below then fails for what
    // it is, not for being missing.
    platform.writeFile("work/x", "");
    EXPECT_FALSE(openDos(platform, "work"));
    EXPECT_FALSE(openDos(platform, "work\\missing"));
    // Creating makes the file alone: a directory missing on the way to it is a failure and is not
    // made.
    EXPECT_FALSE(createForWriting(platform, hostPath(platform, "nowhere\\file")));
}

// Every call that fails says why, in the system's code and words, or in the
// platform's own where the system has none: what the messages quote.
TEST(SystemErrorTest, AFailedCallGivesTheSystemsReason) {
    testing::ScratchDirectory root;
    const std::string at = root.path().string() + "/";
    testing::writeFileBytes(root.path() / "file", "bytes");
    std::filesystem::create_directories(root.path() / "directory");
    // A plain open of a FIFO for reading waits until some process opens it for writing, which none
    // does here. If openRead opened it that way, its case would hang instead of failing.
    ASSERT_EQ(::mkfifo((at + "fifo").c_str(), 0600), 0);
    PosixPlatform platform;
    // Generic because the calls return different types, some an opened file and some a bare
    // status. A call that succeeds against expectation becomes code 0 with a text that no case
    // expects, so the mismatch says plainly what happened.
    auto reasonOf = [](const auto& outcome) {
        return outcome ? SystemError{0, "no failure"} : outcome.error();
    };
    struct Case {
        const char* name;
        // Held as a function so that the call runs inside the loop, under the trace that names its
        // case. As each call is meant to fail, none changes the files that the later ones rely on.
        std::function<SystemError()> call;
        int code;
        std::string text;
    };
    const std::string missing = "No such file or directory";
    const std::vector<Case> cases = {
        {"open a missing file", [&] { return reasonOf(platform.openRead(at + "missing")); }, ENOENT,
         missing},
        {"open through a file", [&] { return reasonOf(platform.openRead(at + "file/x")); }, ENOTDIR,
         "Not a directory"},
        {"open a directory", [&] { return reasonOf(platform.openRead(at + "directory")); },
         kNotARegularFile, "Not a regular file"},
        {"open a FIFO", [&] { return reasonOf(platform.openRead(at + "fifo")); }, kNotARegularFile,
         "Not a regular file"},
        {"create in a missing directory",
         [&] {
             return reasonOf(
                 platform.openWrite(at + "missing/x", WriteMode::kTruncate, IfMissing::kCreate));
         },
         ENOENT, missing},
        {"open a missing file for writing",
         [&] {
             return reasonOf(
                 platform.openWrite(at + "missing", WriteMode::kAppend, IfMissing::kFail));
         },
         ENOENT, missing},
        {"write over a directory",
         [&] {
             // The system's own answer to opening a directory for writing is EISDIR, but the
             // platform's own code is expected here, the same as for reading. Removing a
             // directory, further down, does keep the system's EISDIR.
             return reasonOf(
                 platform.openWrite(at + "directory", WriteMode::kTruncate, IfMissing::kCreate));
         },
         kNotARegularFile, "Not a regular file"},
        {"make a file that exists",
         [&] { return reasonOf(platform.createNewFile(at + "file", std::nullopt)); }, EEXIST,
         "File exists"},
        {"replace a directory",
         [&] { return reasonOf(platform.replaceFile(at + "directory", "x")); }, kNotARegularFile,
         "Not a regular file"},
        {"remove a missing file", [&] { return reasonOf(platform.remove(at + "missing")); }, ENOENT,
         missing},
        {"remove a directory", [&] { return reasonOf(platform.remove(at + "directory")); }, EISDIR,
         "Is a directory"},
        {"rename a missing file",
         [&] { return reasonOf(platform.rename(at + "missing", at + "other")); }, ENOENT, missing},
        {"sync a missing directory",
         [&] { return reasonOf(platform.syncDirectory(at + "missing")); }, ENOENT, missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SystemError reason = c.call();
        EXPECT_EQ(reason.code, c.code);
        EXPECT_EQ(reason.text, c.text);
    }
    // A file its owner may not read, where the owner is no superuser.
    if (::geteuid() != 0) {
        ::chmod((at + "file").c_str(), 0);
        // With mode 0 even the owner has no read permission. The superuser passes over the mode
        // bits and would open the file, hence the condition around this part.
        const Opened<InputFile> unreadable = platform.openRead(at + "file");
        ASSERT_FALSE(unreadable);
        EXPECT_EQ(unreadable.error().code, EACCES);
        EXPECT_EQ(unreadable.error().text, "Permission denied");
    }
}

TEST(PathTest, APathWithANulByteNamesNothing) {
    FakePlatform platform;
    // With "host" in place, the failures below cannot be put down to a missing directory.
    platform.writeFile("host/keep", "");
    // The length is given because a string made from the bare literal would end at the NUL. The 20
    // bytes are "host\di" (7), the NUL (1), "r\" (2) and "SFNOD1.BBS" (10).
    const std::string path("host\\di\0r\\SFNOD1.BBS", 20);
    EXPECT_EQ(hostPath(platform, path), "");
    EXPECT_FALSE(createForWriting(platform, hostPath(platform, path)));
    EXPECT_FALSE(openForAppending(platform, hostPath(platform, path)));
    // Cut at its NUL, this path would name host/keep, which exists, so an open that passed it on
    // as a C string would succeed.
    EXPECT_FALSE(openDos(platform, std::string("host\\keep\0", 10)));
    // The seam itself refuses such a host path too.
    EXPECT_FALSE(platform.openWrite(platform.path(std::string("host/di\0r", 9)),
                                    WriteMode::kTruncate, IfMissing::kCreate));
    EXPECT_FALSE(platform.openRead(platform.path(std::string("host/keep\0", 10))));
    // "host/di" is what a system call would have seen of the paths refused above; its absence
    // shows that nothing was created under the shortened name.
    EXPECT_FALSE(platform.exists("host/di"));
}

TEST(InputFileTest, ReadsAtAnyOffsetAcrossBlockBoundaries) {
    FakePlatform platform;
    std::string content;
    for (int i = 0; i < 20000; ++i) {
        // As 7 and 256 have no common factor, the values repeat after 256 bytes and not sooner, so
        // a read that is off by a few bytes gives different content.
        content.push_back(static_cast<char>(i * 7));
    }
    platform.writeFile("data", content);
    auto file = platform.openRead("data");
    ASSERT_TRUE(file);
    // 4095 reads across the 4096 boundary (4095 to 4104) and 19990 reads exactly the last 10
    // bytes. The step back to 100 after that shows that a read does not depend on where the one
    // before it ended.
    for (std::uint32_t offset : {0u, 65u, 4095u, 4096u, 19990u, 100u, 12345u}) {
        char got[10] = {};
        const SystemResult<std::size_t> count = readFullyAt(*file, offset, got, sizeof got);
        std::size_t expected = std::min<std::size_t>(10, content.size() - offset);
        // Stops the test on a failed read, since the count is dereferenced right below.
        ASSERT_EQ(count, expected) << offset;
        EXPECT_EQ(std::string(got, *count), content.substr(offset, *count)) << offset;
    }
    char byte;
    // Past the end of the 20000 bytes a read succeeds with a count of 0; it is not an error.
    EXPECT_EQ(file->readAt(30000, &byte, 1), 0u);
}

TEST(InputFileTest, ACurrentReadSeesWhatAnotherProgramWroteSinceTheOpen) {
    FakePlatform platform;
    platform.writeFile("users", std::string(300, 'a'));
    // The file is opened through a PosixPlatform of its own, while the double plays the other
    // program that rewrites it.
    PosixPlatform posix;
    auto file = posix.openRead(platform.path("users"));
    ASSERT_TRUE(file);
    platform.writeFile("users", std::string(300, 'b'));  // the host rewrites the file

    char kept = 0;
    char current = 0;
    // The order matters: readAt comes first, while the bytes from the open are still what it
    // serves, and readCurrentAt then has to go back to the file for the same offset.
    ASSERT_EQ(file->readAt(100, &kept, 1), 1u);
    ASSERT_EQ(file->readCurrentAt(100, &current, 1), 1u);
    EXPECT_EQ(kept, 'a');  // a small file is served from what the open read
    EXPECT_EQ(current, 'b');
    char record[10] = {};
    // A whole record fetched with readFullyAt must hold the new bytes as well, not those from the
    // open.
    ASSERT_EQ(readFullyAt(*file, 50, record, sizeof record), 10u);
    EXPECT_EQ(std::string(record, 10), std::string(10, 'b'));
}

// The disk fills up: here a file size limit, past which a write fails as it
// does on a full disk. (A device such as /dev/full is no file the platform
// writes.)
TEST(OutputFileTest, AFullDiskIsReportedByClose) {
    testing::ScratchDirectory root;
    const std::string path = (root.path() / "full").string();
    // The size limit and the ignored signal hold for the whole process, so they are set in a child
    // and end with it.
    const testing::ChildOutcome outcome = testing::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes are allowed and 35 are written below. Past the limit the system sends SIGXFSZ,
        // which would kill the process by default; with the signal ignored, the write fails with
        // EFBIG instead.
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        PosixPlatform platform;
        auto file = platform.openWrite(path, WriteMode::kTruncate, IfMissing::kCreate);
        if (!file) {
            return 2;
        }
        // The result is dropped on purpose: the text may still wait in the buffer, so close is the
        // call that has to report the failure.
        static_cast<void>(file->write("a few bytes that stay in the buffer"));
        const SystemStatus closed = file->close();
        // The exit code carries the verdict to the parent: 0 for the expected EFBIG, 1 when close
        // claimed success, 2 when the file did not open, 3 for another error.
        return closed ? 1 : closed.error().code == EFBIG ? 0 : 3;
    });
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST(OutputFileTest, LargeWritesReachTheFileWhole) {
    FakePlatform platform;
    // A long write followed by a short one shows that the order holds even if the two take
    // different ways to the file, one directly and one through a buffer.
    std::string big(200000, 'x');
    auto file = createForWriting(platform, "big");
    ASSERT_TRUE(file->write(big));
    ASSERT_TRUE(file->write("end"));
    ASSERT_TRUE(file->close());
    EXPECT_EQ(platform.readFile("big"), big + "end");
}

// A replacement file is always a new file of its own: whatever stands under
// its name (a file, a link, even a dangling one) is left alone. It takes
// over the mode, and as root the owner and group, of the file it replaces;
// without one it gets the usual mode.
TEST(OutputFileTest, ANewFileIsMadeAnewWithTheAttributesItIsGiven) {
    namespace fs = std::filesystem;
    FakePlatform platform;
    platform.writeFile("there", "keep");
    // An ordinary creating open follows a dangling link and makes the file it points to, which
    // would leave "elsewhere" behind.
    fs::create_symlink("elsewhere", platform.root() / "dangling");
    fs::create_symlink("there", platform.root() / "link");
    for (const char* name : {"there", "dangling", "link"}) {
        EXPECT_FALSE(platform.createNewFile(name, std::nullopt)) << name;
        EXPECT_FALSE(platform.createNewFile(name, FileAttributes{0644, 0, 0})) << name;
    }
    EXPECT_EQ(platform.readFile("there"), "keep");
    EXPECT_FALSE(platform.exists("elsewhere"));

    // Giving a file to another owner takes root's rights, so owner and group are compared only
    // then.
    const bool root = ::geteuid() == 0;
    struct Case {
        std::string name;
        std::optional<FileAttributes> like;
        mode_t umask;
        std::uint32_t mode;
    };
    // Without attributes the umask decides: 0666 less 022 is 0644, and less 077 is 0600. With
    // attributes it must not: 0640 under umask 077 would come out as 0600 if the mode were left to
    // the creating open.
    const std::vector<Case> cases = {
        {"usual", std::nullopt, 022, 0644},
        {"usual under a strict umask", std::nullopt, 077, 0600},
        {"group readable", FileAttributes{0640, 1234, 5678}, 077, 0640},
        {"setgid directory-like bits", FileAttributes{02644, 1234, 5678}, 022, 02644},
        {"read-only", FileAttributes{0444, 0, 0}, 022, 0444},
    };
    for (const Case& c : cases) {
        // The umask belongs to the whole process. It is put back straight after the creation,
        // before an assertion can leave the test.
        const mode_t saved = ::umask(c.umask);
        auto file = platform.createNewFile(c.name, c.like);
        ::umask(saved);
        ASSERT_TRUE(file) << c.name;
        // This holds for the 0444 case too: permission is checked when a file is opened, so the
        // file just created can still be written through its open descriptor.
        EXPECT_TRUE(file->write("text"));
        EXPECT_TRUE(file->sync()) << c.name;
        EXPECT_TRUE(file->close()) << c.name;
        EXPECT_EQ(platform.readFile(c.name), "text") << c.name;
        const std::optional<FileAttributes> got = platform.fileAttributes(c.name);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(got->mode, c.mode) << c.name;
        if (c.like && root) {
            EXPECT_EQ(got->owner, c.like->owner) << c.name;
            EXPECT_EQ(got->group, c.like->group) << c.name;
        }
    }
    EXPECT_TRUE(platform.syncDirectory("."));
    EXPECT_FALSE(platform.syncDirectory("missing"));
    // "there" is a regular file, and syncing it as a directory has to fail.
    EXPECT_FALSE(platform.syncDirectory("there"));
}

TEST(PathTest, LinksAreReadAndResolvedAsTheSystemHasThem) {
    namespace fs = std::filesystem;
    FakePlatform platform;
    platform.writeFile("d/file", "");
    // A relative target counts from the directory the link lies in: d/rel leads to d/../d/file,
    // which is d/file.
    fs::create_symlink("../d/file", platform.root() / "d/rel");
    // readlink cuts a target that does not fit its buffer without saying so, so a long one shows
    // whether the whole text is fetched. As a file name, 300 characters exceed the usual limit of
    // 255, so the link can be read but not resolved.
    fs::create_symlink(std::string(300, 'x'), platform.root() / "long");
    EXPECT_EQ(platform.readLink("d/rel"), "../d/file");
    EXPECT_EQ(platform.readLink("long"), std::string(300, 'x'));
    // An empty text stands alike for a file that is no link, a missing name and a path that runs
    // through a file.
    EXPECT_EQ(platform.readLink("d/file"), "");
    EXPECT_EQ(platform.readLink("missing"), "");
    EXPECT_EQ(platform.readLink("d/file/below"), "");
    EXPECT_EQ(platform.canonicalPath("d/rel"), platform.path("d/file"));
    EXPECT_EQ(platform.canonicalPath("d/../d/."), platform.path("d"));
    EXPECT_EQ(platform.canonicalPath("long"), std::nullopt);
}

TEST(LockTest, AWriteLockOfAnotherProcessFailsTheCheckingOpenOnly) {
    FakePlatform platform;
    platform.writeFile("SFWHOSON.DAT", std::string(12, '\0'));
    LockHolder holder(platform.path("SFWHOSON.DAT"));
    // The name is given in lower case while the file is in upper case, so the lock is met during
    // the search for other letter cases. The reason must come out as the lock, not as the missing
    // file of the first try.
    const Opened<InputFile> locked =
        openForReading(platform, "sfwhoson.dat", LockCheck::kFailIfWriteLocked);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().code, kLockedByAnotherProgram);
    EXPECT_EQ(locked.error().text, "Locked by another program");
    // The lock is still held here: an open that does not ask about it goes through.
    EXPECT_TRUE(openForReading(platform, "sfwhoson.dat", LockCheck::kIgnore));
    holder.release();
    EXPECT_TRUE(openForReading(platform, "sfwhoson.dat", LockCheck::kFailIfWriteLocked));
}

TEST(ProgramPathTest, IsTheAbsolutePathOfTheRunningProgram) {
    PosixPlatform platform;
    std::string path = platform.programPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Ties the test to the name of the test program: "platform_tests" has to appear somewhere in
    // the path.
    EXPECT_NE(path.find("platform_tests"), std::string::npos);
}

TEST(Cp437Test, EveryByteSurvivesTheTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    // Holds only if no two bytes share a Unicode character and if NUL and the control characters
    // pass through both ways.
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(all)), all);
}

TEST(Cp437Test, KnownCharacters) {
    EXPECT_EQ(cp437ToUtf8("\xC4\xCD\xFE\xF0\xED\xE1"), "─═■≡φß");
    // Escape stays a control character and does not become the arrow that code page 437 draws for
    // 0x1B, so terminal sequences survive the conversion.
    EXPECT_EQ(cp437ToUtf8("A\x1B[0m"), "A\x1B[0m");
    EXPECT_EQ(utf8ToCp437("é€x"), "\x82?x");
    EXPECT_EQ(utf8ToCp437("\xC3"), "?");  // a cut sequence
    // For a single character the lack of a place is reported as no value, so a caller can tell it
    // from a real "?".
    EXPECT_FALSE(unicodeToCp437(U'€'));
    EXPECT_EQ(unicodeToCp437(U'║'), 0xBA);
}

}  // namespace
}  // namespace zavi
