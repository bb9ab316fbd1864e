// The setup program's write-back on the platform double: what reaches the
// disk before what, a ZAVI.CFG that is a symbolic link, a generator found
// through one, and every file operation of whole sessions failing in turn,
// as an error and as the end of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setup/config_directory.h"
#include "setup/dialogue.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "support/other_user.h"
#include "support/scratch_directory.h"
#include "support/setup_files.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPrevious =
    fileLines(withDefaultColours({"W", "D", "1", "YNS", "Old text", "0"}));
const std::string kEdited = fileLines(withDefaultColours({"W", "D", "1", "YNS", "New text", "3"}));
const std::string kFresh =
    fileLines(withDefaultColours({"C:\\WORK", "C:\\DISPLAY", "1", "YNS", "Free", "0"}));

// Driver, path, the six loaded settings and the colours accepted; the node
// pair rejected and typed anew; the closing key.
const std::string kEditKeys =
    "yy"
    "yyyyyy"
    "n"
    "nNew text\n3\ny"
    "\r";
// The settings of a new file, its node pair and the closing key.
const std::string kFreshSettings =
    "c:\\work\ny"
    "c:\\display\ny"
    "1\nyyynysyn"
    "Free\n0\ny"
    "\r";

const char kNewWritten[] = "New ZAVI.CFG written...";
const char kOldWritten[] = "Old ZAVI.CFG written to ZAVI.OLD...";

// A whole session: the files laid out, the keys typed, and where the
// configuration and its backup end up (relative to the double's root).
struct Scenario {
    std::string name;
    std::function<void(FakePlatform&)> layOut;
    std::function<std::string(FakePlatform&)> keys;
    std::string config;  // the file replaced
    std::string backup;
    std::optional<std::string> previous;  // what `config` held before
    std::string written;                  // what it holds after a good session
    std::string linkDirectory;            // where a ZAVI.CFG link stays, untouched; "" for none
};

std::vector<Scenario> scenarios() {
    return {
        {"new configuration", [](FakePlatform& f) { installGenerator(f); },
         [](FakePlatform&) { return "yy\ry" + kFreshSettings; }, "bbs/ZAVI.CFG", "bbs/ZAVI.OLD",
         std::nullopt, kFresh, ""},
        {"edited configuration",
         [](FakePlatform& f) {
             installGenerator(f);
             f.writeFile("bbs/ZAVI.CFG", kPrevious);
         },
         [](FakePlatform&) { return kEditKeys; }, "bbs/ZAVI.CFG", "bbs/ZAVI.OLD", kPrevious,
         kEdited, ""},
        {"defaults over a typed directory's file",
         [](FakePlatform& f) {
             installGenerator(f);
             f.writeFile("other/ZAVI.CFG", kPrevious);
         },
         [](FakePlatform& f) { return "yy\rn" + f.path("other") + "\ny" + kFreshSettings; },
         "other/ZAVI.CFG", "other/ZAVI.OLD", kPrevious, kFresh, ""},
        {"edited through a link",
         [](FakePlatform& f) {
             installGenerator(f);
             f.writeFile("etc/ZAVI.CFG", kPrevious);
             fs::create_symlink("../etc/ZAVI.CFG", f.root() / "bbs/ZAVI.CFG");
         },
         [](FakePlatform&) { return kEditKeys; }, "etc/ZAVI.CFG", "etc/ZAVI.OLD", kPrevious,
         kEdited, "bbs"},
    };
}

// What every session leaves, however it ended: ZAVI.CFG old or new and whole,
// the previous configuration in ZAVI.CFG or ZAVI.OLD, a link still the link
// it was, and no success shown that is not true.
void expectNothingLost(const Scenario& s, const FakePlatform& fake, const std::string& shown) {
    const std::optional<std::string> config = fake.readFile(s.config);
    EXPECT_TRUE(config == s.previous || config == s.written) << config.value_or("<none>");
    if (s.previous) {
        EXPECT_TRUE(config == s.previous || fake.readFile(s.backup) == s.previous);
    }
    if (!s.linkDirectory.empty()) {
        const fs::path link = fake.root() / s.linkDirectory / "ZAVI.CFG";
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), "../etc/ZAVI.CFG");
        EXPECT_EQ(namesIn(fake.root() / s.linkDirectory),
                  (std::set<std::string>{"ZAVI.CFG", "zavi"}));
    }
    if (shown.find(kNewWritten) != std::string::npos) {
        EXPECT_EQ(config, s.written);
    }
    if (shown.find(kOldWritten) != std::string::npos) {
        EXPECT_EQ(fake.readFile(s.backup), s.previous);
    }
}

// A good session of the scenario: its file operations, in order.
std::vector<FileOperation> goodSession(const Scenario& s) {
    FakePlatform fake;
    s.layOut(fake);
    fake.keys = s.keys(fake);
    EXPECT_EQ(runSetup(fake), 0) << s.name << "\n" << fake.stdoutBytes;
    EXPECT_EQ(fake.readFile(s.config), s.written) << s.name;
    EXPECT_EQ(fake.readFile(s.backup), s.previous) << s.name;
    return fake.fileOperations;
}

TEST(SetupFaultSweep, EveryFileOperationFailingAsAnError) {
    for (const Scenario& s : scenarios()) {
        const std::size_t operations = goodSession(s).size();
        ASSERT_GT(operations, 0u);
        for (std::size_t k = 1; k <= operations; ++k) {
            FakePlatform fake;
            s.layOut(fake);
            fake.keys = s.keys(fake);
            fake.failingOperation = k;
            const int code = runSetup(fake);
            ASSERT_GE(fake.fileOperations.size(), k);
            SCOPED_TRACE(s.name + ": operation " + std::to_string(k) + ", " +
                         describe(fake.fileOperations[k - 1]));
            const std::string& shown = fake.stdoutBytes;
            expectNothingLost(s, fake, shown);
            // The exit code tells what happened: 0 only when the whole
            // write-back is done and said so; otherwise a message says what
            // failed, and no success is claimed.
            if (code == 0) {
                EXPECT_EQ(fake.readFile(s.config), s.written);
                EXPECT_NE(shown.find(kNewWritten), std::string::npos);
                EXPECT_EQ(shown.find(kOldWritten) != std::string::npos, s.previous.has_value());
            } else {
                EXPECT_TRUE(code == 1 || code == 255) << code;
                EXPECT_EQ(shown.find(kNewWritten), std::string::npos);
                EXPECT_EQ(shown.find(kOldWritten), std::string::npos);
                // The last screen says what failed.
                const std::string last = shown.substr(shown.rfind("\033[J") + 3);
                // (A failure that changes the dialogue's course, such as a
                // ZAVI.CFG that cannot be opened to load, leaves the keys
                // answering other questions: they end, or do not fit.)
                const bool told = last.find("Cannot ") != std::string::npos ||
                                  last.find("Input ended before") != std::string::npos ||
                                  last.find("are not this dialogue's answers") != std::string::npos;
                EXPECT_TRUE(told) << last;
                // A file the system failed to open, read, write, sync,
                // rename or remove is told with the system's reason (the
                // double's, in EIO's words), never a guess; a failed look at
                // a path (a stat, a listing) has no reason to give.
                const FileOperationKind failed = fake.fileOperations[k - 1].kind;
                if (last.find("Cannot ") != std::string::npos &&
                    failed != FileOperationKind::kStat && failed != FileOperationKind::kList) {
                    EXPECT_NE(last.find("\r\nInput/output error.\r\n"), std::string::npos) << last;
                }
            }
        }
    }
}

TEST(SetupFaultSweep, EveryFileOperationEndingTheProcess) {
    const ScratchDirectory screens("zavi-sweep-");
    for (const Scenario& s : scenarios()) {
        const std::size_t operations = goodSession(s).size();
        for (std::size_t k = 1; k <= operations; ++k) {
            SCOPED_TRACE(s.name + ": operation " + std::to_string(k));
            // What the session showed, left behind when it is ended.
            const fs::path screenFile = screens.path() / "screen";
            fs::remove(screenFile);
            FakePlatform fake;
            fake.stdoutCopy = screenFile;
            s.layOut(fake);
            fake.keys = s.keys(fake);
            fake.failingOperation = k;
            fake.faultEffect = FaultEffect::kExit;
            const ChildOutcome outcome = runInChild([&] { return runSetup(fake); });
            EXPECT_TRUE(outcome.exited);
            EXPECT_EQ(outcome.exitCode, kKilledExitCode);
            expectNothingLost(s, fake, readFileBytes(screenFile).value_or(""));
        }
    }
}

// The steps that make a session's result outlast a crash of the system, in
// their order: ZAVI.OLD on disk, a fresh ZAVI.NEW on disk, ZAVI.OLD's entry
// on disk, the rename, the directory on disk; ZAVI.TMP goes last.
TEST(WriteBackOrder, EachFileIsOnDiskBeforeTheNextStepReliesOnIt) {
    const std::vector<std::string> editedSteps = {
        "sync bbs/ZAVI.OLD",   "close bbs/ZAVI.OLD", "remove bbs/ZAVI.NEW",
        "sync bbs/ZAVI.NEW",   "close bbs/ZAVI.NEW", "sync bbs",
        "rename bbs/ZAVI.NEW", "sync bbs",           "remove bbs/ZAVI.TMP"};
    const std::vector<std::string> newSteps = {
        "remove bbs/ZAVI.NEW", "sync bbs/ZAVI.NEW", "close bbs/ZAVI.NEW",
        "rename bbs/ZAVI.NEW", "sync bbs",          "remove bbs/ZAVI.TMP"};
    for (const Scenario& s : scenarios()) {
        if (s.name != "edited configuration" && s.name != "new configuration") {
            continue;
        }
        FakePlatform fake;
        s.layOut(fake);
        fake.keys = s.keys(fake);
        ASSERT_EQ(runSetup(fake), 0);
        std::vector<std::string> steps;
        const std::string root = fake.root().string() + "/";
        for (const FileOperation& op : fake.fileOperations) {
            const bool ofReplacedFiles =
                op.path.ends_with("ZAVI.OLD") || op.path.ends_with("ZAVI.NEW");
            if (op.kind == FileOperationKind::kSync || op.kind == FileOperationKind::kRename ||
                op.kind == FileOperationKind::kRemove ||
                (op.kind == FileOperationKind::kClose && ofReplacedFiles)) {
                std::string step = describe(op);
                step.erase(step.find(root), root.size());
                steps.push_back(step);
            }
        }
        EXPECT_EQ(steps, s.previous ? editedSteps : newSteps) << s.name;
    }
}

// A ZAVI.CFG that is a symbolic link stays that link: its target is what is
// loaded, kept as ZAVI.OLD and replaced, and the other files lie beside the
// target. The operator is told where it leads before confirming.
// Twin on a terminal: SetupTerminalTest.AZaviCfgLinkStaysALinkWhoseTargetIsReplaced.
TEST(SymbolicLinks, AZaviCfgLinkStaysALinkAndItsTargetIsReplaced) {
    struct Case {
        std::string name;
        std::function<void(FakePlatform&)> layOut;
        std::function<std::string(FakePlatform&)> keys;
        int exitCode;
        std::vector<std::pair<std::string, std::string>> links;  // below the root, with targets
        std::string config;                                      // the file replaced
        std::optional<std::string> previous;
        std::string shownText;  // on the screen; "<root>" stands for the root
    };
    const std::vector<Case> cases = {
        {"a chain of an absolute and a relative link to another name",
         [](FakePlatform& f) {
             installGenerator(f);
             f.writeFile("etc/real.cfg", kPrevious);
             fs::create_directories(f.root() / "mid");
             fs::create_symlink("../etc/real.cfg", f.root() / "mid/ZAVI.CFG");
             fs::create_symlink(f.root() / "mid/ZAVI.CFG", f.root() / "bbs/ZAVI.CFG");
         },
         [](FakePlatform&) { return kEditKeys; },
         0,
         {{"bbs/ZAVI.CFG", "<root>/mid/ZAVI.CFG"}, {"mid/ZAVI.CFG", "../etc/real.cfg"}},
         "etc/real.cfg",
         kPrevious,
         "Path to zavi = \033[1;37m<root>/bbs/zavi\033[0m\r\n"
         "ZAVI.CFG is a link to \033[1;37m<root>/etc/real.cfg\033[0m\r\n"
         "Is this correct? [Y/n] "},
        {"a link to a file yet to be made",
         [](FakePlatform& f) {
             installGenerator(f);
             fs::create_directories(f.root() / "etc");
             fs::create_symlink("../etc/ZAVI.CFG", f.root() / "bbs/ZAVI.CFG");
         },
         [](FakePlatform&) { return "yy\ry" + kFreshSettings; },
         0,
         {{"bbs/ZAVI.CFG", "../etc/ZAVI.CFG"}},
         "etc/ZAVI.CFG",
         std::nullopt,
         "Cannot open: \a\"\033[1;37m<root>/etc/ZAVI.CFG\033[0m\"\r\n"
         "We will create \033[1;37m<root>/etc/ZAVI.CFG\033[0m as a new file!\r\n"},
        {"a typed directory",
         [](FakePlatform& f) {
             installGenerator(f, "nowhere");
             f.env["PATH"] = f.path("elsewhere");
             f.writeFile("etc/ZAVI.CFG", kPrevious);
             fs::create_directories(f.root() / "other");
             fs::create_symlink("../etc/ZAVI.CFG", f.root() / "other/ZAVI.CFG");
         },
         [](FakePlatform& f) { return "y\r" + f.path("other") + "\ny" + kEditKeys.substr(2); },
         0,
         {{"other/ZAVI.CFG", "../etc/ZAVI.CFG"}},
         "etc/ZAVI.CFG",
         kPrevious,
         "ZAVI.CFG is a link to \033[1;37m<root>/etc/ZAVI.CFG\033[0m\r\n"
         "Is this correct? [Y/n] "},
        {"a link that leads round in a circle",
         [](FakePlatform& f) {
             installGenerator(f);
             fs::create_symlink("ZAVI.CFG", f.root() / "bbs/ZAVI.CFG");
         },
         [](FakePlatform&) { return kEditKeys; },
         1,
         {{"bbs/ZAVI.CFG", "ZAVI.CFG"}},
         "bbs/ZAVI.CFG",
         std::nullopt,
         "\033[6;1H\033[JCannot open: \033[1;37m<root>/bbs/ZAVI.CFG\033[0m\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        c.layOut(fake);
        std::vector<std::string> before;
        std::string shownText = c.shownText;
        const std::string root = fake.root().string();
        for (std::size_t at; (at = shownText.find("<root>")) != std::string::npos;) {
            shownText.replace(at, 6, root);
        }
        fake.keys = c.keys(fake);
        EXPECT_EQ(runSetup(fake), c.exitCode) << fake.stdoutBytes;
        EXPECT_NE(fake.stdoutBytes.find(shownText), std::string::npos) << fake.stdoutBytes;
        for (const auto& [link, target] : c.links) {
            std::string expected = target;
            if (expected.starts_with("<root>")) {
                expected.replace(0, 6, root);
            }
            EXPECT_EQ(fs::read_symlink(fake.root() / link), expected) << link;
            const std::string directory = fs::path(link).parent_path().string();
            const std::set<std::string> names = namesIn(fake.root() / directory);
            for (const char* name : {"ZAVI.TMP", "ZAVI.OLD", "ZAVI.NEW"}) {
                EXPECT_EQ(names.count(name), 0u) << directory;
            }
        }
        if (c.exitCode != 0) {
            continue;
        }
        const std::string directory = fs::path(c.config).parent_path().string();
        EXPECT_EQ(fake.readFile(c.config), c.previous ? kEdited : kFresh);
        EXPECT_EQ(fake.readFile(directory + "/ZAVI.OLD"), c.previous);
        EXPECT_FALSE(fake.exists(directory + "/ZAVI.TMP"));
        EXPECT_FALSE(fake.exists(directory + "/ZAVI.NEW"));
    }
}

// Run by root in a directory that another user may write, the session
// follows no link that user planted to root's file: not as ZAVI.CFG, nor as
// ZAVI.TMP or ZAVI.OLD, nor as the typed directory itself. Each refusal is
// the failure of that file, with a line that says why; the file the link
// leads to is untouched and nothing is made beside it.
TEST(SymbolicLinks, ALinkThatAnotherUserPlantedIsNotFollowed) {
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    struct Case {
        std::string name;
        std::string link;  // below the root, planted by the other user
        std::function<std::string(FakePlatform&)> keys;
        int exitCode;
        // Before the reason; "<root>" stands for the root.
        std::string message;
    };
    const std::vector<Case> cases = {
        {"ZAVI.CFG", "bbs/ZAVI.CFG", [](FakePlatform&) { return kEditKeys; }, 1,
         "Cannot open: \033[1;37m<root>/bbs/ZAVI.CFG\033[0m\r\n"},
        {"ZAVI.TMP", "bbs/ZAVI.TMP", [](FakePlatform&) { return kEditKeys; }, 255,
         "Cannot open <root>/bbs/ZAVI.TMP\r\n"},
        {"ZAVI.OLD", "bbs/ZAVI.OLD", [](FakePlatform&) { return kEditKeys; }, 255,
         "Cannot open <root>/bbs/ZAVI.OLD\r\n"},
        {"the typed directory", "typed",
         [](FakePlatform& f) { return "yn" + f.path("typed") + "\ny" + kEditKeys.substr(2); }, 1,
         "Cannot open: \033[1;37m<root>/typed/ZAVI.CFG\033[0m\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        installGenerator(fake);
        fake.writeFile("bbs/ZAVI.CFG", kPrevious);
        fake.writeFile("private/ZAVI.CFG", "SECRET");
        makeDirectoryOf(0, kOtherGroup, 0775, fake.root() / "bbs");
        makeDirectoryOf(0, kOtherGroup, 0775, fake.root());
        const fs::path link = fake.root() / c.link;
        fs::remove(link);
        makeLinkOf(kOtherUser, kOtherGroup,
                   c.link == "typed" ? fake.root() / "private" : fake.root() / "private/ZAVI.CFG",
                   link);
        fake.keys = c.keys(fake);

        EXPECT_EQ(runSetup(fake), c.exitCode) << fake.stdoutBytes;
        std::string expected = c.message + foreignLinkText(link, kOtherUser, 0) + "\r\n";
        for (std::size_t at; (at = expected.find("<root>")) != std::string::npos;) {
            expected.replace(at, 6, fake.root().string());
        }
        EXPECT_NE(fake.stdoutBytes.find(expected), std::string::npos) << fake.stdoutBytes;
        EXPECT_EQ(fake.readFile("private/ZAVI.CFG"), "SECRET");
        EXPECT_EQ(namesIn(fake.root() / "private"), std::set<std::string>{"ZAVI.CFG"});
        if (c.link == "bbs/ZAVI.CFG") {
            EXPECT_TRUE(fs::is_symlink(link));
        } else {
            EXPECT_EQ(fake.readFile("bbs/ZAVI.CFG"), kPrevious);
        }
    }
}

// The generator finds its configuration beside its real file, after links:
// a generator found through a link on PATH, or in a directory reached
// through one, gives that file's directory, and that is what is shown.
TEST(SymbolicLinks, AGeneratorFoundThroughALinkGivesItsRealDirectory) {
    for (const std::string pathEntry : {"bin", "linked"}) {
        SCOPED_TRACE(pathEntry);
        FakePlatform fake;
        installGenerator(fake, "lib/zavi");
        fake.writeFile("lib/zavi/ZAVI.CFG", kPrevious);
        fs::create_directories(fake.root() / "bin");
        fs::create_symlink("../lib/zavi/zavi", fake.root() / "bin/zavi");
        fs::create_directory_symlink("lib/zavi", fake.root() / "linked");
        fake.env["PATH"] = fake.path(pathEntry);
        fake.keys = kEditKeys;
        ASSERT_EQ(runSetup(fake), 0) << fake.stdoutBytes;
        EXPECT_NE(fake.stdoutBytes.find("Path to zavi = \033[1;37m" + fake.path("lib/zavi/zavi") +
                                        "\033[0m\r\nIs this"),
                  std::string::npos)
            << fake.stdoutBytes;
        EXPECT_EQ(fake.readFile("lib/zavi/ZAVI.CFG"), kEdited);
        EXPECT_EQ(fake.readFile("lib/zavi/ZAVI.OLD"), kPrevious);
        EXPECT_EQ(namesIn(fake.root() / "bin"), std::set<std::string>{"zavi"});
    }
}

TEST(SymbolicLinks, FollowingLeavesDotDotToTheSystem) {
    FakePlatform fake;
    // <root>/a is a link to <root>/x/y; a/ZAVI.CFG leads to ../t.cfg, which
    // the system finds in <root>/x, not in <root>.
    fake.writeFile("x/y/keep", "");
    fs::create_directory_symlink("x/y", fake.root() / "a");
    fs::create_symlink("../t.cfg", fake.root() / "x/y/ZAVI.CFG");
    fs::create_symlink("loop2", fake.root() / "loop1");
    fs::create_symlink("loop1", fake.root() / "loop2");
    struct Case {
        std::string path;
        std::optional<std::string> followed;
        bool throughLink;
    };
    const std::vector<Case> cases = {
        {"a/ZAVI.CFG", "x/t.cfg", true},
        {"a/keep", "x/y/keep", false},
        {"a/missing", "x/y/missing", false},
        {"loop1", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::optional<FollowedPath> followed = followLinks(fake, fake.path(c.path));
        ASSERT_EQ(followed.has_value(), c.followed.has_value()) << c.path;
        if (followed) {
            EXPECT_EQ(followed->path, fake.path(*c.followed)) << c.path;
            EXPECT_EQ(followed->throughLink, c.throughLink) << c.path;
        }
    }
}

}  // namespace
}  // namespace zavi::testing
