// Whole-file replacement on the real file system: what a reader of the file
// can see, the mode and owner the new file takes over, links, and failures
// that leave the old file and nothing beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/posix/posix_platform.h"
#include "support/child_process.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::modeOf;
using testing::namesIn;
using testing::readFileBytes;
using testing::ScratchDirectory;
using testing::writeFileBytes;

TEST(FileReplace, KeepsTheModeOfTheFileItReplaces) {
    ScratchDirectory root;
    PosixPlatform platform;
    // 02775 adds the set-group-ID bit, so more than the nine permission bits has to survive the
    // replacement.
    for (mode_t mode : {0600, 0640, 0644, 0755, 02775}) {
        SCOPED_TRACE(mode);
        const fs::path page = root.path() / "who.html";
        writeFileBytes(page, "old page");
        // chmod sets exactly these bits; a mode given when a file is created would first be cut by
        // the umask.
        ASSERT_EQ(::chmod(page.c_str(), mode), 0);
        ASSERT_TRUE(platform.replaceFile(page.string(), "new page"));
        EXPECT_EQ(readFileBytes(page), "new page");
        EXPECT_EQ(modeOf(page), mode);
        // A temporary file left behind would show up here as a second name.
        EXPECT_EQ(namesIn(root.path()), std::set<std::string>{"who.html"});
    }
}

TEST(FileReplace, ANewFileGetsTheUsualModeOfANewFile) {
    ScratchDirectory root;
    PosixPlatform platform;
    // The umask belongs to the whole process, so the result is kept in a variable and the old mask
    // put back before an assertion can leave the test.
    const mode_t previous = ::umask(027);
    const bool replaced = platform.replaceFile((root.path() / "who.json").string(), "{}").ok();
    ::umask(previous);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(readFileBytes(root.path() / "who.json"), "{}");
    // The usual 0666 for a new file, less the mask 027, gives 0640.
    EXPECT_EQ(modeOf(root.path() / "who.json"), 0640);
}

TEST(FileReplace, KeepsTheOwnerAndGroupWhereThisProcessMayGiveThem) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another owner needs root";
    }
    ScratchDirectory root;
    PosixPlatform platform;
    const fs::path page = root.path() / "who.html";
    writeFileBytes(page, "old");
    // Two different ids, neither of them root's, so that a swapped pair or a file left to root
    // would be noticed.
    ASSERT_EQ(::chown(page.c_str(), 33, 44), 0);
    ASSERT_TRUE(platform.replaceFile(page.string(), "new"));
    struct stat info {};
    ASSERT_EQ(::stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 33u);
    EXPECT_EQ(info.st_gid, 44u);
}

TEST(FileReplace, AReaderHoldingTheOldFileKeepsReadingIt) {
    ScratchDirectory root;
    PosixPlatform platform;
    const fs::path page = root.path() / "who.html";
    writeFileBytes(page, "old page");
    // An open file stays tied to the file it was opened on, not to the name. It has to be opened
    // before the replacement for the test to mean anything.
    std::unique_ptr<InputFile> reader = platform.openRead(page.string());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(platform.replaceFile(page.string(), "new page, longer"));
    char buffer[32] = {};
    // "old page" has 8 bytes and the new text 16, so a rewrite in place would show in the count as
    // well as in the bytes. The zeroed buffer ends the string after them.
    EXPECT_EQ(reader->readAt(0, buffer, sizeof buffer), 8u);
    EXPECT_EQ(std::string(buffer), "old page");
    EXPECT_EQ(readFileBytes(page), "new page, longer");
}

TEST(FileReplace, ALinkStaysALinkAndItsFileIsReplaced) {
    ScratchDirectory root;
    PosixPlatform platform;
    fs::create_directories(root.path() / "real");
    writeFileBytes(root.path() / "real" / "who.html", "old");
    ::chmod((root.path() / "real" / "who.html").c_str(), 0604);
    // A relative link is resolved from the directory that holds it, here the scratch root,
    // whatever the working directory is.
    fs::create_symlink("real/who.html", root.path() / "who.html");
    ASSERT_TRUE(platform.replaceFile((root.path() / "who.html").string(), "new"));
    EXPECT_TRUE(fs::is_symlink(root.path() / "who.html"));
    EXPECT_EQ(readFileBytes(root.path() / "real" / "who.html"), "new");
    EXPECT_EQ(modeOf(root.path() / "real" / "who.html"), 0604);
    EXPECT_EQ(namesIn(root.path() / "real"), std::set<std::string>{"who.html"});
}

TEST(FileReplace, FailuresLeaveTheTargetAsItWasAndNothingBesideIt) {
    ScratchDirectory root;
    PosixPlatform platform;
    fs::create_directories(root.path() / "page.html");
    fs::create_symlink("missing/who.html", root.path() / "dangling.html");
    struct Case {
        const char* name;
        std::string path;
    };
    // The NUL byte is appended as a string of its own because a literal would end at it. A system
    // call given that path would stop at "who", and a file of that name would then appear in the
    // last check.
    const Case cases[] = {
        {"a directory under the name", (root.path() / "page.html").string()},
        {"a directory that does not exist", (root.path() / "none" / "who.html").string()},
        {"a link that leads nowhere", (root.path() / "dangling.html").string()},
        {"an empty path", ""},
        {"a path with a NUL byte", (root.path() / "who").string() + std::string(1, '\0') + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(platform.replaceFile(c.path, "bytes"));
    }
    EXPECT_TRUE(fs::is_directory(root.path() / "page.html"));
    EXPECT_TRUE(fs::is_empty(root.path() / "page.html"));
    EXPECT_EQ(namesIn(root.path()), (std::set<std::string>{"dangling.html", "page.html"}));
}

// A write that fails half-way (here: past the file size limit, as on a full
// disk) leaves the old file, and the temporary file is taken away.
TEST(FileReplace, AWriteThatFailsHalfWayLeavesTheOldFile) {
    ScratchDirectory root;
    const fs::path page = root.path() / "who.html";
    writeFileBytes(page, "old");
    // The size limit and the ignored signal hold for a whole process, and without privilege a
    // lowered hard limit cannot be raised again, so both are set in a child.
    testing::ChildOutcome outcome = testing::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes cannot fit in 16. With SIGXFSZ ignored the write returns an error; by default
        // the signal would end the child.
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        PosixPlatform platform;
        // Turned round on purpose: 0 means that the replacement failed, as it should.
        return platform.replaceFile(page.string(), std::string(4096, 'x')) ? 1 : 0;
    });
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(readFileBytes(page), "old");
    EXPECT_EQ(namesIn(root.path()), std::set<std::string>{"who.html"});
}

TEST(CanonicalPath, ResolvesLinksDotsAndDotDots) {
    ScratchDirectory root;
    PosixPlatform platform;
    // The scratch directory may itself be reached through a link, so the expected paths are built
    // from its resolved form.
    const fs::path base = fs::canonical(root.path());
    fs::create_directories(base / "lib" / "zavi");
    writeFileBytes(base / "lib" / "zavi" / "zavi", "program");
    fs::create_directories(base / "bin");
    fs::create_symlink("../lib/zavi/zavi", base / "bin" / "zavi");
    EXPECT_EQ(platform.canonicalPath((base / "bin" / "zavi").string()),
              (base / "lib" / "zavi" / "zavi").string());
    // From bin, "." stays there and ".." goes up to the base, which leaves lib below it.
    EXPECT_EQ(platform.canonicalPath((base / "bin" / "." / ".." / "lib").string()),
              (base / "lib").string());
    EXPECT_EQ(platform.canonicalPath((base / "bin" / "missing").string()), std::nullopt);
}

}  // namespace
}  // namespace zavi
