// One setup session at a time per configuration directory, and keys that
// come apart in time, run in-process on the platform double.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "setup/console.h"
#include "setup/dialogue.h"
#include "support/fake_platform.h"
#include "support/setup_files.h"
#include "support/test_files.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;
using testing::fileLines;
using testing::installGenerator;
using testing::withDefaultColours;
using Lock = Platform::DirectoryLock;

const std::string kConfig = fileLines(withDefaultColours({"W", "D", "0", "YNS"}));

// True when another process (here: another open of the directory) could not
// take the directory's lock now.
bool lockedElsewhere(const std::string& directory) {
    PosixPlatform probe;
    return probe.lockDirectory(directory) == Lock::kHeldElsewhere;
}

// Every file below the root with its bytes.
std::map<std::string, std::string> contents(const FakePlatform& fake) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(fake.root())) {
        const std::string name = fs::relative(entry.path(), fake.root()).string();
        files[name] = entry.is_regular_file() ? fake.readFile(name).value_or("?") : "<dir>";
    }
    return files;
}

// Twin on a terminal: SetupTerminalTest.SecondSessionOnTheSameDirectoryIsRefusedAndTouchesNothing.
TEST(SetupSession, ASecondSessionIsToldAndTouchesNothing) {
    struct Case {
        std::string name;
        bool configBesideGenerator;
        bool generatorOnPath;
        std::string lockedAs;        // the name the other session locked the directory by
        std::string keys;            // "<root>" stands for the root
        std::string shownDirectory;  // as the system names it, however it was typed
    };
    const std::vector<Case> cases = {
        {"beside the generator", true, true, "bbs", "yy", "<root>/bbs"},
        {"through a symbolic link", true, true, "link", "yy", "<root>/bbs"},
        {"typed", true, false, "bbs", "y\r<root>/bbs\ny", "<root>/bbs"},
        {"typed after the new-file notice", false, true, "other", "yy\rn<root>/other\ny",
         "<root>/other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        installGenerator(fake);
        if (!c.generatorOnPath) {
            fake.env["PATH"] = "/nowhere";
        }
        if (c.configBesideGenerator) {
            fake.writeFile("bbs/ZAVI.CFG", kConfig);
        }
        fs::create_directories(fake.root() / "other");
        fs::create_directory_symlink(fake.root() / "bbs", fake.root() / "link");
        PosixPlatform other;
        ASSERT_EQ(other.lockDirectory(fake.path(c.lockedAs)), Lock::kTaken);
        const std::map<std::string, std::string> before = contents(fake);
        const std::string root = fake.root().string();
        auto filled = [&](std::string text) {
            for (std::size_t at; (at = text.find("<root>")) != std::string::npos;) {
                text.replace(at, 6, root);
            }
            return text;
        };
        fake.keys = filled(c.keys);

        EXPECT_EQ(runSetup(fake), 1);

        const std::string told = "\033[6;1H\033[J\aAnother setup is running in \033[1;37m" +
                                 filled(c.shownDirectory) +
                                 "\033[0m.\r\nOnly one at a time can change its ZAVI.CFG; "
                                 "nothing was changed.\r\n\0337\033[r\0338\033[0m";
        EXPECT_TRUE(fake.stdoutBytes.ends_with(told)) << fake.stdoutBytes;
        EXPECT_EQ(contents(fake), before);
        EXPECT_TRUE(fake.opened.empty()) << fake.opened.front();
        EXPECT_FALSE(fake.keyInputActive);
        other.unlockDirectory();
        EXPECT_FALSE(lockedElsewhere(fake.path("bbs")));
        EXPECT_FALSE(lockedElsewhere(fake.path("other")));
    }
}

TEST(SetupSession, TheDirectoryIsLockedFromItsChoiceToTheEnd) {
    FakePlatform fake;
    // At every key read, whether the directory was locked.
    std::vector<bool> lockedAtKey;
    fake.beforeEachKey = [&] { lockedAtKey.push_back(lockedElsewhere(fake.path("bbs"))); };
    installGenerator(fake);
    fake.writeFile("bbs/ZAVI.CFG", kConfig);
    // Driver, path, the six settings, the colours, the closing key.
    fake.keys = "yyyyyyyyn\r";
    ASSERT_EQ(runSetup(fake), 0) << fake.stdoutBytes;
    EXPECT_EQ(lockedAtKey,
              (std::vector<bool>{false, false, true, true, true, true, true, true, true, true}));
    EXPECT_FALSE(lockedElsewhere(fake.path("bbs")));
}

TEST(SetupSession, ConfirmingTheSameDirectoryUnderAnotherNameKeepsItsLock) {
    FakePlatform fake;
    installGenerator(fake);  // no ZAVI.CFG: the directory is asked again
    fs::create_directory_symlink(fake.root() / "bbs", fake.root() / "link");
    fake.keys = "yy\rn" + fake.path("link") + "\ny";
    EXPECT_EQ(runSetup(fake), 1);  // the script ends at the first setting
    EXPECT_EQ(fake.stdoutBytes.find("Another setup"), std::string::npos);
    EXPECT_NE(fake.stdoutBytes.find("Enter path to SPITFIRE work directory: "), std::string::npos);
}

// Twin on a terminal: SetupTerminalTest.LoneEscapeIsOneKeyAndTheNextKeyAnswersTheNextQuestion.
TEST(SetupSession, EscapeAloneIsOneKeyOnceNothingFollowsInTime) {
    struct Case {
        std::string name;
        std::string typed;
        std::set<std::size_t> late;
        std::vector<char> keys;
    };
    const std::vector<Case> cases = {
        {"escape, later a key", "\x1By", {1}, {'\x1B', 'y'}},
        {"escape, later an escape", "\x1B\x1B", {1}, {'\x1B', '\x1B'}},
        {"function key cut short", "\x1BOq", {2}, {'\x1B', 'q'}},
        {"arrow key cut short", "\x1B[1q", {3}, {'\x1B', 'q'}},
        {"escape and a key at once", "\x1By", {}, {'\x1B', 'y'}},
        {"arrow key at once", "\x1B[1;5Aq", {}, {'\x1B', 'q'}},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        fake.keyboardIsTerminal = true;
        fake.keys = c.typed;
        fake.lateKeys = c.late;
        SetupConsole console(fake);
        std::vector<char> keys;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            keys.push_back(readKeyInput(console));
        }
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(fake.virtualMilliseconds, c.late.empty() ? 0 : kEscapeWaitMilliseconds) << c.name;
        EXPECT_THROW(readKeyInput(console), InputEnded) << c.name;
    }
    // In a line, the lone Escape is refused and the key after it is typed.
    FakePlatform fake;
    fake.keyboardIsTerminal = true;
    fake.keys =
        "ab\x1B"
        "c\r";
    fake.lateKeys = {3};
    SetupConsole console(fake);
    EXPECT_EQ(readLineInput(console, 40), "abc");
    EXPECT_EQ(fake.stdoutBytes, "ab\ac\r\n");
}

}  // namespace
}  // namespace zavi
