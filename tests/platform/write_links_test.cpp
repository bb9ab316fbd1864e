// What the platform's writes do with symbolic links and with what is not a
// regular file, when root runs the program and another user could write a
// directory on the way. A link is followed only when root or the running
// user made it, or when its maker also owns the directory that holds it and
// nobody else may write there; only a regular file is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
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
using testing::makeLinkOf;
using testing::readFileBytes;
using testing::ScratchDirectory;
using testing::writeFileBytes;

constexpr char kSecret[] = "SECRET";
constexpr char kWritten[] = "WRITTEN";

// A write through the platform, and what the file holds after it when the
// write reached it.
struct WriteCall {
    std::string name;
    std::function<bool(Platform&, const std::string&)> write;
    std::string afterward;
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
     kWritten},
    {"appended to",
     [](Platform& p, const std::string& path) { return writeThrough(p, path, WriteMode::kAppend); },
     std::string(kSecret) + kWritten},
    {"replaced whole",
     [](Platform& p, const std::string& path) { return p.replaceFile(path, kWritten).ok(); },
     kWritten},
};

// Who made the link and who may write the directory that holds it.
struct LinkCase {
    std::string name;
    uid_t directoryOwner;
    gid_t directoryGroup;
    mode_t directoryMode;
    uid_t linkOwner;
    bool followed;
};

const std::vector<LinkCase> kLinkCases = {
    {"root's link in a directory anybody may write", 0, 0, 01777, 0, true},
    {"the directory owner's link where nobody else may write", kOtherUser, kOtherGroup, 0755,
     kOtherUser, true},
    {"the directory owner's link where its group may write", kOtherUser, kOtherGroup, 0775,
     kOtherUser, false},
    {"the directory owner's link where anybody may write", kOtherUser, kOtherGroup, 0757,
     kOtherUser, false},
    {"another user's link in root's directory that user's group may write", 0, kOtherGroup, 0775,
     kOtherUser, false},
    {"another user's link in a sticky directory anybody may write", 0, 0, 01777, kOtherUser, false},
    {"a third user's link in the other user's own directory", kOtherUser, kOtherGroup, 0755,
     kThirdUser, false},
};

// What writeTarget tells of `path`: where a write lands, or which link or
// file refuses it and why.
void expectTarget(Platform& platform, const fs::path& path,
                  const std::optional<std::string>& landsAt,
                  const std::optional<WriteRefusal>& refusal) {
    const WriteTarget target = platform.writeTarget(path.string());
    EXPECT_EQ(target.path, landsAt);
    ASSERT_EQ(target.refusal.has_value(), refusal.has_value());
    if (refusal) {
        EXPECT_EQ(target.refusal->reason, refusal->reason);
        EXPECT_EQ(target.refusal->path, refusal->path);
    }
}

std::string real(const fs::path& path) {
    return fs::canonical(path).string();
}

// The file root keeps to itself, which a planted link would aim at.
fs::path makeSecret(const fs::path& directory) {
    makeDirectoryOf(0, 0, 0700, directory);
    const fs::path secret = directory / "secret";
    writeFileBytes(secret, kSecret);
    EXPECT_EQ(::chmod(secret.c_str(), 0600), 0);
    return secret;
}

// Where the planted link stands: as the file's own name, or as a directory
// on the way to it.
enum class Placement { kFileName, kDirectoryOnTheWay };

// Every write call through a link of every case of kLinkCases, placed so:
// it reaches the file only when the case says the link is followed, and
// writeTarget tells the same.
void expectFollowedOnlyWhenTrusted(Placement placement) {
    PosixPlatform platform;
    for (const WriteCall& call : kWriteCalls) {
        for (const LinkCase& c : kLinkCases) {
            SCOPED_TRACE(call.name + ", " + c.name);
            ScratchDirectory root("zavi-links-");
            const fs::path secret = makeSecret(root.path() / "private");
            const fs::path shared = root.path() / "shared";
            makeDirectoryOf(c.directoryOwner, c.directoryGroup, c.directoryMode, shared);
            fs::path link;
            fs::path path;
            if (placement == Placement::kFileName) {
                link = shared / "page";
                path = link;
                makeLinkOf(c.linkOwner, c.directoryGroup, "../private/secret", link);
            } else {
                // The way to the work directory passes a link that leads elsewhere.
                link = shared / "work";
                path = link / "secret";
                makeLinkOf(c.linkOwner, c.directoryGroup, root.path() / "private", link);
            }
            if (c.followed) {
                expectTarget(platform, path, real(secret), std::nullopt);
            } else {
                expectTarget(platform, path, std::nullopt,
                             WriteRefusal{WriteRefusal::Reason::kForeignLink,
                                          real(shared) + "/" + link.filename().string()});
            }

            EXPECT_EQ(call.write(platform, path.string()), c.followed);
            EXPECT_EQ(readFileBytes(secret), c.followed ? call.afterward : kSecret);
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(std::distance(fs::directory_iterator(root.path() / "private"),
                                    fs::directory_iterator()),
                      1);
        }
    }
}

TEST(WriteLinks, ALinkAsTheFilesNameIsFollowedOnlyWhenItsMakerMayBeTrusted) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    expectFollowedOnlyWhenTrusted(Placement::kFileName);
}

TEST(WriteLinks, ALinkAsADirectoryOnTheWayIsFollowedOnlyWhenItsMakerMayBeTrusted) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    expectFollowedOnlyWhenTrusted(Placement::kDirectoryOnTheWay);
}

// A link that root made may lead on to another user's link: each link on the
// way is judged where it stands.
TEST(WriteLinks, EveryLinkOnTheWayIsJudgedWhereItStands) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    PosixPlatform platform;
    ScratchDirectory root("zavi-links-");
    const fs::path secret = makeSecret(root.path() / "private");
    const fs::path shared = root.path() / "shared";
    makeDirectoryOf(0, kOtherGroup, 0775, shared);
    makeLinkOf(kOtherUser, kOtherGroup, root.path() / "private/secret", shared / "ZAVI.ERR");
    makeDirectoryOf(0, 0, 0755, root.path() / "lib");
    makeLinkOf(0, 0, "../shared/ZAVI.ERR", root.path() / "lib/ZAVI.ERR");
    expectTarget(platform, root.path() / "lib/ZAVI.ERR", std::nullopt,
                 WriteRefusal{WriteRefusal::Reason::kForeignLink, real(shared) + "/ZAVI.ERR"});

    for (const WriteCall& call : kWriteCalls) {
        SCOPED_TRACE(call.name);
        EXPECT_FALSE(call.write(platform, (root.path() / "lib/ZAVI.ERR").string()));
        EXPECT_EQ(readFileBytes(secret), kSecret);
    }
}

// The running user's own links are followed wherever they stand.
TEST(WriteLinks, TheRunningUsersOwnLinkIsFollowed) {
    if (!testing::runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root("zavi-links-");
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const fs::path shared = root.path() / "shared";
    makeDirectoryOf(0, kOtherGroup, 0775, shared);
    makeDirectoryOf(kOtherUser, kOtherGroup, 0700, root.path() / "own");
    const fs::path page = root.path() / "own/page";
    writeFileBytes(page, kSecret);
    ASSERT_EQ(::chown(page.c_str(), kOtherUser, kOtherGroup), 0);
    makeLinkOf(kOtherUser, kOtherGroup, page, shared / "page");

    const testing::ChildOutcome outcome = testing::runInChild([&] {
        if (::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0) {
            return 2;
        }
        PosixPlatform platform;
        return writeThrough(platform, (shared / "page").string(), WriteMode::kTruncate) ? 0 : 1;
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(readFileBytes(page), kWritten);
}

// A FIFO that someone reads and a terminal both take bytes that are written
// to them; neither is opened for writing.
TEST(WriteLinks, OnlyARegularFileIsWritten) {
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
        expectTarget(platform, c.path, landsAt,
                     WriteRefusal{WriteRefusal::Reason::kNotRegularFile, landsAt});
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
