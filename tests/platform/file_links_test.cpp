// What the platform's reads and writes do with symbolic links, hard links
// and what is not a regular file, when root runs the program and a board's
// user owns a directory on the way. A link of another user than root and
// the running one is followed only where its owner could do the same
// without it: write a file of its own, or in a directory of its own; read a
// file of its own, or one that everybody may read. Where the system lets
// anybody make hard links, a file with several names counts as a link too.
// Only a regular file is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "support/catching_files.h"
#include "support/child_process.h"
#include "support/other_user.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::kNeedsRoot;
using testing::kOtherGroup;
using testing::kOtherUser;
using testing::kThirdUser;
using testing::makeDirectoryOf;
using testing::makeFileOf;
using testing::makeLinkOf;
using testing::readFileBytes;
using testing::ScratchDirectory;
using testing::writeFileBytes;

constexpr char kWritten[] = "WRITTEN";
constexpr gid_t kThirdGroup = 4343;

// A write through the platform, and what the file holds after it when the
// write reached a file that held `before`.
struct WriteCall {
    std::string name;
    std::function<bool(Platform&, const std::string&)> write;
    std::function<std::string(const std::string& before)> afterward;
};

bool writeThrough(Platform& platform, const std::string& path, WriteMode mode) {
    std::unique_ptr<OutputFile> file = platform.openWrite(path, mode, IfMissing::kCreate);
    return file && file->write(kWritten) && file->close();
}

const std::vector<WriteCall> kWriteCalls = {
    {"emptied and written",
     [](Platform& p, const std::string& path) {
         return writeThrough(p, path, WriteMode::kTruncate);
     },
     [](const std::string&) { return std::string(kWritten); }},
    {"appended to",
     [](Platform& p, const std::string& path) { return writeThrough(p, path, WriteMode::kAppend); },
     [](const std::string& before) { return before + kWritten; }},
    {"replaced whole",
     [](Platform& p, const std::string& path) { return p.replaceFile(path, kWritten).ok(); },
     [](const std::string&) { return std::string(kWritten); }},
};

// The files a link may lead to, below the scratch root:
//   private/  root's, 0700: secret (root's, 0600)
//   public/   root's, 0755: notice (root's, 0644)
//   own/      the board user's, 0755: mine (the user's, 0600), roots
//             (root's, 0600, left there by an earlier run as root)
//   third/    a third user's, 0755: theirs (that user's, 0600)
struct Target {
    const char* directory;
    const char* name;
    const char* bytes;  // nullptr: a new file
};
const Target kRootsSecret{"private", "secret", "SECRET"};
const Target kRootsNotice{"public", "notice", "PUBLIC"};
const Target kUsersOwn{"own", "mine", "MINE"};
const Target kRootsInUsers{"own", "roots", "ROOTS"};
const Target kThirdUsers{"third", "theirs", "THEIRS"};
const Target kNewInRoots{"private", "new", nullptr};
const Target kNewInUsers{"own", "new", nullptr};

struct Layout {
    explicit Layout(const fs::path& root) : root(root) {
        makeDirectoryOf(0, 0, 0755, root);
        makeDirectoryOf(0, 0, 0700, root / "private");
        makeFileOf(0, 0, 0600, root / "private/secret", "SECRET");
        makeDirectoryOf(0, 0, 0755, root / "public");
        makeFileOf(0, 0, 0644, root / "public/notice", "PUBLIC");
        makeDirectoryOf(kOtherUser, kOtherGroup, 0755, root / "own");
        makeFileOf(kOtherUser, kOtherGroup, 0600, root / "own/mine", "MINE");
        makeFileOf(0, 0, 0600, root / "own/roots", "ROOTS");
        makeDirectoryOf(kThirdUser, kThirdGroup, 0755, root / "third");
        makeFileOf(kThirdUser, kThirdGroup, 0600, root / "third/theirs", "THEIRS");
    }
    fs::path file(const Target& target) const { return root / target.directory / target.name; }
    uid_t ownerOf(const Target& target) const {
        struct stat info {};
        const fs::path path = target.bytes ? file(target) : root / target.directory;
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_uid;
    }
    // The names in every directory a link may lead to.
    std::vector<std::set<std::string>> names() const {
        std::vector<std::set<std::string>> all;
        for (const char* directory : {"private", "public", "own", "third"}) {
            all.push_back(testing::namesIn(root / directory));
        }
        return all;
    }

    fs::path root;
};

// Who made the link, where it stands, where it leads, and whether a write
// and a read follow it.
struct LinkCase {
    std::string name;
    uid_t linkOwner;
    uid_t directoryOwner;  // of the directory that holds the link
    mode_t directoryMode;
    Target target;
    bool writeFollowed;
    bool readFollowed;
};

const std::vector<LinkCase> kLinkCases = {
    {"root's link to root's file", 0, 0, 01777, kRootsSecret, true, true},
    {"the user's link to root's file", kOtherUser, kOtherUser, 0755, kRootsSecret, false, false},
    {"the user's link to root's file that everybody may read", kOtherUser, kOtherUser, 0755,
     kRootsNotice, false, true},
    {"the user's link to a file of its own", kOtherUser, kOtherUser, 0755, kUsersOwn, true, true},
    {"the user's link to root's file in a directory of its own", kOtherUser, kOtherUser, 0755,
     kRootsInUsers, true, false},
    {"the user's link to a new file in root's directory", kOtherUser, kOtherUser, 0755, kNewInRoots,
     false, false},
    {"the user's link to a new file in a directory of its own", kOtherUser, kOtherUser, 0755,
     kNewInUsers, true, true},
    {"the user's link to a third user's file", kOtherUser, kOtherUser, 0755, kThirdUsers, false,
     false},
    {"a third user's link, in the user's directory, to the user's file", kThirdUser, kOtherUser,
     0755, kUsersOwn, false, false},
    {"the user's link to root's file, in a sticky directory anybody may write", kOtherUser, 0,
     01777, kRootsSecret, false, false},
};

// Where the planted link stands: as the file's own name, or as a directory
// on the way to it.
enum class Placement { kFileName, kDirectoryOnTheWay };

std::string real(const fs::path& path) {
    return fs::canonical(path).string();
}

void expectRefusal(const SystemError& error, const Refusal& expected) {
    EXPECT_EQ(error.code, kForeignLink) << error.text;
    ASSERT_TRUE(error.refusal.has_value()) << error.text;
    EXPECT_EQ(error.refusal->reason, expected.reason);
    EXPECT_EQ(error.refusal->path, expected.path);
    EXPECT_EQ(error.refusal->linkOwner, expected.linkOwner);
    EXPECT_EQ(error.refusal->fileOwner, expected.fileOwner);
    EXPECT_EQ(error.text, "A link of user " + std::to_string(*expected.linkOwner) +
                              " to a file of user " + std::to_string(expected.fileOwner));
}

// One case, laid out afresh below `scratch`: the link planted, the path that
// leads through it, and the refusal a call that does not follow it gives.
struct Planted {
    Planted(const fs::path& scratch, const LinkCase& c, Placement placement)
        : layout(scratch / "root") {
        const fs::path shared = layout.root / "shared";
        makeDirectoryOf(c.directoryOwner, c.directoryOwner, c.directoryMode, shared);
        const fs::path targetDirectory = layout.root / c.target.directory;
        if (placement == Placement::kFileName) {
            link = shared / "page";
            path = link;
            makeLinkOf(c.linkOwner, c.linkOwner, targetDirectory / c.target.name, link);
        } else {
            link = shared / "work";
            path = link / c.target.name;
            makeLinkOf(c.linkOwner, c.linkOwner, targetDirectory, link);
        }
        refusal =
            Refusal{Refusal::Reason::kForeignLink, real(shared) + "/" + link.filename().string(),
                    c.linkOwner, layout.ownerOf(c.target)};
        before = layout.names();
    }

    Layout layout;
    fs::path link;
    fs::path path;
    Refusal refusal;
    std::vector<std::set<std::string>> before;
};

void expectWritesJudged(Placement placement) {
    PosixPlatform platform;
    for (const WriteCall& call : kWriteCalls) {
        for (const LinkCase& c : kLinkCases) {
            SCOPED_TRACE(call.name + ", " + c.name);
            ScratchDirectory scratch("zavi-links-");
            Planted planted(scratch.path(), c, placement);
            const fs::path file = planted.layout.file(c.target);
            const WriteTarget target = platform.writeTarget(planted.path.string());
            if (c.writeFollowed) {
                EXPECT_FALSE(target.refusal.has_value());
                EXPECT_EQ(target.path, real(file.parent_path()) + "/" + file.filename().string());
            } else {
                ASSERT_TRUE(target.refusal.has_value());
                EXPECT_EQ(target.refusal->path, planted.refusal.path);
                EXPECT_EQ(target.refusal->fileOwner, planted.refusal.fileOwner);
            }

            EXPECT_EQ(call.write(platform, planted.path.string()), c.writeFollowed);
            const std::string before = c.target.bytes ? c.target.bytes : "";
            if (c.writeFollowed) {
                EXPECT_EQ(readFileBytes(file), call.afterward(before));
            } else {
                EXPECT_EQ(readFileBytes(file),
                          c.target.bytes ? std::optional<std::string>(before) : std::nullopt);
                EXPECT_EQ(planted.layout.names(), planted.before);
            }
            EXPECT_TRUE(fs::is_symlink(planted.link));
        }
    }
    // The refusal as a write's own error, with the reason.
    for (const LinkCase& c : kLinkCases) {
        if (!c.writeFollowed) {
            SCOPED_TRACE(c.name);
            ScratchDirectory scratch("zavi-links-");
            Planted planted(scratch.path(), c, placement);
            const Opened<OutputFile> file =
                platform.openWrite(planted.path.string(), WriteMode::kTruncate, IfMissing::kCreate);
            ASSERT_FALSE(file);
            expectRefusal(file.error(), planted.refusal);
            const SystemStatus replaced = platform.replaceFile(planted.path.string(), kWritten);
            ASSERT_FALSE(replaced);
            expectRefusal(replaced.error(), planted.refusal);
        }
    }
}

void expectReadsJudged(Placement placement) {
    PosixPlatform platform;
    for (const LinkCase& c : kLinkCases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch("zavi-links-");
        Planted planted(scratch.path(), c, placement);
        const Opened<InputFile> file = platform.openRead(planted.path.string());
        if (!c.readFollowed) {
            ASSERT_FALSE(file);
            expectRefusal(file.error(), planted.refusal);
        } else if (c.target.bytes) {
            ASSERT_TRUE(file) << file.error().text;
            char bytes[16] = {};
            EXPECT_EQ(file->readAt(0, bytes, sizeof bytes), std::strlen(c.target.bytes));
            EXPECT_STREQ(bytes, c.target.bytes);
        } else {
            ASSERT_FALSE(file);
            EXPECT_EQ(file.error().code, ENOENT);
        }
    }
}

TEST(FileLinks, AWriteThroughALinkAsTheFilesNameIsDoneOnlyWhereItsOwnerCouldDoIt) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    expectWritesJudged(Placement::kFileName);
}

TEST(FileLinks, AWriteThroughALinkAsADirectoryOnTheWayIsDoneOnlyWhereItsOwnerCouldDoIt) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    expectWritesJudged(Placement::kDirectoryOnTheWay);
}

TEST(FileLinks, AReadThroughALinkAsTheFilesNameIsDoneOnlyWhereItsOwnerCouldDoIt) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    expectReadsJudged(Placement::kFileName);
}

TEST(FileLinks, AReadThroughALinkAsADirectoryOnTheWayIsDoneOnlyWhereItsOwnerCouldDoIt) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    expectReadsJudged(Placement::kDirectoryOnTheWay);
}

// A file made new, removed, or renamed into place lands in a directory: the
// user's link to root's directory reaches none of them; to its own, all.
TEST(FileLinks, NamesMadeRemovedOrRenamedThroughALinkLandInTheLinkOwnersDirectoryOnly) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    PosixPlatform platform;
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "to the user's directory" : "to root's directory");
        ScratchDirectory scratch("zavi-links-");
        const Layout layout(scratch.path() / "root");
        const fs::path shared = layout.root / "shared";
        makeDirectoryOf(kOtherUser, kOtherGroup, 0755, shared);
        const fs::path target = layout.root / (own ? "own" : "private");
        makeLinkOf(kOtherUser, kOtherGroup, target, shared / "work");
        const fs::path work = shared / "work";
        const std::string victim = own ? "mine" : "secret";
        writeFileBytes(layout.root / "moved", "MOVED");

        const Opened<OutputFile> made = platform.createNewFile((work / "made").string(), {});
        EXPECT_EQ(static_cast<bool>(made), own);
        const SystemStatus renamed =
            platform.rename((layout.root / "moved").string(), (work / victim).string());
        EXPECT_EQ(renamed.ok(), own);
        const SystemStatus removed = platform.remove((work / "made").string());
        EXPECT_EQ(removed.ok(), own);
        // A file of the user's own in root's directory is no licence to
        // take its name away there.
        makeFileOf(kOtherUser, kOtherGroup, 0644, target / "users", "USERS");
        const SystemStatus removedOwn = platform.remove((work / "users").string());
        EXPECT_EQ(removedOwn.ok(), own);
        if (!own) {
            EXPECT_TRUE(fs::exists(target / "users"));
            fs::remove(target / "users");
            for (const SystemError& error :
                 {made.error(), renamed.error(), removed.error(), removedOwn.error()}) {
                expectRefusal(error, Refusal{Refusal::Reason::kForeignLink, real(shared) + "/work",
                                             kOtherUser, 0});
            }
            EXPECT_EQ(readFileBytes(target / "secret"), "SECRET");
            EXPECT_EQ(testing::namesIn(target), std::set<std::string>{"secret"});
        } else {
            EXPECT_EQ(readFileBytes(target / "mine"), "MOVED");
        }
    }
}

// A link that root made may lead on to the user's link: each link of
// another user on the way is judged, wherever it stands.
TEST(FileLinks, AnotherUsersLinkBehindRootsOwnIsJudgedToo) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    PosixPlatform platform;
    ScratchDirectory scratch("zavi-links-");
    const Layout layout(scratch.path() / "root");
    const fs::path shared = layout.root / "shared";
    makeDirectoryOf(kOtherUser, kOtherGroup, 0755, shared);
    makeLinkOf(kOtherUser, kOtherGroup, layout.root / "private/secret", shared / "ZAVI.ERR");
    makeDirectoryOf(0, 0, 0755, layout.root / "lib");
    makeLinkOf(0, 0, "../shared/ZAVI.ERR", layout.root / "lib/ZAVI.ERR");
    const std::string path = (layout.root / "lib/ZAVI.ERR").string();
    const Refusal refusal{Refusal::Reason::kForeignLink, real(shared) + "/ZAVI.ERR", kOtherUser, 0};

    for (const WriteCall& call : kWriteCalls) {
        SCOPED_TRACE(call.name);
        EXPECT_FALSE(call.write(platform, path));
        EXPECT_EQ(readFileBytes(layout.root / "private/secret"), "SECRET");
    }
    const Opened<InputFile> read = platform.openRead(path);
    ASSERT_FALSE(read);
    expectRefusal(read.error(), refusal);
}

// The running user's own links are followed wherever they stand, to
// whatever that user may reach.
TEST(FileLinks, TheRunningUsersOwnLinkIsFollowed) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory scratch("zavi-links-");
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const Layout layout(scratch.path() / "root");
    const fs::path shared = layout.root / "shared";
    makeDirectoryOf(0, kOtherGroup, 0775, shared);
    makeLinkOf(kOtherUser, kOtherGroup, layout.root / "own/mine", shared / "page");
    makeLinkOf(kOtherUser, kOtherGroup, layout.root / "public/notice", shared / "notice");

    const testing::ChildOutcome outcome = testing::runInChild([&] {
        if (::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
            return 2;
        }
        PosixPlatform platform;
        const bool read = static_cast<bool>(platform.openRead((shared / "notice").string()));
        return read && writeThrough(platform, (shared / "page").string(), WriteMode::kTruncate) ? 0
                                                                                                : 1;
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(readFileBytes(layout.root / "own/mine"), kWritten);
}

// Where anybody may give any file another name, a second name of root's
// file in the user's directory is a link of that user as much as a symbolic
// one; a name in a directory that others may write has no maker that can
// be told. Names that root or the file's owner made are taken.
TEST(FileLinks, WhereHardLinksAreOpenAFileWithSeveralNamesIsJudgedLikeALink) {
    testing::UnprotectedHardLinks unprotected;
    if (!unprotected.active()) {
        GTEST_SKIP() << unprotected.why();
    }
    struct Case {
        std::string name;
        uid_t directoryOwner;
        mode_t directoryMode;
        Target target;
        bool writeTaken;
        bool readTaken;
        std::optional<std::uint32_t> maker;  // as the refusal names it
    };
    const std::vector<Case> cases = {
        {"root's file, named in the user's directory", kOtherUser, 0755, kRootsSecret, false, false,
         kOtherUser},
        {"root's file that everybody may read, named in the user's directory", kOtherUser, 0755,
         kRootsNotice, false, true, kOtherUser},
        {"the user's file, named in its own directory", kOtherUser, 0755, kUsersOwn, true, true,
         std::nullopt},
        {"the user's file, named in root's directory", 0, 0755, kUsersOwn, true, true,
         std::nullopt},
        {"root's file, named in root's directory that the user's group may write", 0, 0775,
         kRootsSecret, false, false, std::nullopt},
    };
    PosixPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch("zavi-links-");
        const Layout layout(scratch.path() / "root");
        const fs::path shared = layout.root / "shared";
        makeDirectoryOf(c.directoryOwner, kOtherGroup, c.directoryMode, shared);
        fs::create_hard_link(layout.file(c.target), shared / "page");
        const std::string path = (shared / "page").string();
        const Refusal refusal{Refusal::Reason::kForeignLink, real(shared) + "/page", c.maker,
                              layout.ownerOf(c.target)};

        const Opened<InputFile> read = platform.openRead(path);
        EXPECT_EQ(static_cast<bool>(read), c.readTaken);
        if (!c.writeTaken) {
            const Opened<OutputFile> written =
                platform.openWrite(path, WriteMode::kTruncate, IfMissing::kCreate);
            ASSERT_FALSE(written);
            EXPECT_EQ(written.error().code, kForeignLink);
            ASSERT_TRUE(written.error().refusal.has_value());
            EXPECT_EQ(written.error().refusal->path, refusal.path);
            EXPECT_EQ(written.error().refusal->linkOwner, refusal.linkOwner);
            EXPECT_EQ(written.error().refusal->fileOwner, refusal.fileOwner);
            EXPECT_FALSE(platform.replaceFile(path, kWritten));
            EXPECT_EQ(readFileBytes(layout.file(c.target)), c.target.bytes);
        } else {
            EXPECT_TRUE(writeThrough(platform, path, WriteMode::kAppend));
            EXPECT_EQ(readFileBytes(layout.file(c.target)), std::string(c.target.bytes) + kWritten);
        }
    }
}

// Where the system keeps anybody from naming a file they could not read
// and write (fs.protected_hardlinks on), nobody but root can have made such
// a name, and a second name is taken as the file itself.
TEST(FileLinks, WhereHardLinksAreProtectedASecondNameIsTheFileItself) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    if (readFileBytes("/proc/sys/fs/protected_hardlinks") != "1\n") {
        GTEST_SKIP() << "fs.protected_hardlinks is not on here";
    }
    PosixPlatform platform;
    ScratchDirectory scratch("zavi-links-");
    const Layout layout(scratch.path() / "root");
    fs::create_hard_link(layout.root / "public/notice", layout.root / "own/notice");
    EXPECT_TRUE(platform.openRead((layout.root / "own/notice").string()));
    EXPECT_TRUE(writeThrough(platform, (layout.root / "own/notice").string(), WriteMode::kAppend));
}

// A FIFO that someone reads and a terminal both take bytes that are written
// to them; neither is opened for writing.
TEST(FileLinks, OnlyARegularFileIsWritten) {
    PosixPlatform platform;
    ScratchDirectory root("zavi-links-");
    const testing::CatchingFifo fifo(root.path() / "fifo");
    const testing::CatchingTerminal terminal;
    fs::create_directory(root.path() / "directory");
    fs::create_symlink(fifo.path(), root.path() / "link-to-fifo");

    struct Case {
        std::string name;
        std::string path;
        std::function<bool()> caughtBytes;
    };
    const auto fifoBytes = [&] { return fifo.caughtBytes(); };
    const auto none = [] { return false; };
    const std::vector<Case> cases = {
        {"a FIFO someone reads", fifo.path(), fifoBytes},
        {"a terminal", terminal.path(), [&] { return terminal.caughtBytes(); }},
        {"root's link to a FIFO", (root.path() / "link-to-fifo").string(), fifoBytes},
        {"the null device", "/dev/null", none},
        {"a directory", (root.path() / "directory").string(), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string landsAt = fs::canonical(c.path).string();
        const WriteTarget target = platform.writeTarget(c.path);
        EXPECT_EQ(target.path, landsAt);
        ASSERT_TRUE(target.refusal.has_value());
        EXPECT_EQ(target.refusal->reason, Refusal::Reason::kNotRegularFile);
        EXPECT_EQ(target.refusal->path, landsAt);
    }
    for (const WriteCall& call : kWriteCalls) {
        for (const Case& c : cases) {
            SCOPED_TRACE(call.name + ", " + c.name);
            EXPECT_FALSE(call.write(platform, c.path));
            EXPECT_FALSE(c.caughtBytes());
        }
    }
    EXPECT_TRUE(fs::is_directory(root.path() / "directory"));
}

}  // namespace
}  // namespace zavi
