// The setup program run in-process on the platform double: scripted keys in,
// the exact bytes it writes and the files it leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "setup/colour_editor.h"
#include "setup/console.h"
#include "setup/dialogue.h"
#include "setup/setup_files.h"
#include "setup/write_back.h"
#include "support/fake_platform.h"

namespace zavi {
namespace {

namespace fs = std::filesystem;
using testing::FakePlatform;

constexpr std::string_view kClear = "\033[6;1H\033[J";

// "\n" as the console writes it.
std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

std::string bright(std::string_view text) {
    return "\033[1;37m" + std::string(text) + "\033[0m";
}

// What was written after each clearing of the dialogue region; element 0 is
// everything before the first.
std::vector<std::string> screensOf(const std::string& output) {
    std::vector<std::string> screens;
    std::size_t start = 0;
    for (;;) {
        std::size_t next = output.find(kClear, start);
        screens.push_back(output.substr(start, next - start));
        if (next == std::string::npos) {
            return screens;
        }
        start = next + kClear.size();
    }
}

// Lines joined with CR LF, each one ended, as the setup program writes files.
std::string fileLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
    }
    return bytes;
}

const std::vector<std::string> kDefaultColourLines = {"1;33", "1;34", "1;37", "1;36", "1;36",
                                                      "1;36", "1;33", "1;36", "1;36"};

std::vector<std::string> fixedLines(std::vector<std::string> first4) {
    first4.insert(first4.end(), kDefaultColourLines.begin(), kDefaultColourLines.end());
    return first4;
}

std::string confirmation(std::string_view text) {
    return crlf(std::string(text) + "\n") + "Is this correct? [Y/n] ";
}

// The generator lies in <root>/bbs, which PATH names; ZAVI.CFG belongs there.
class SetupRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake.utf8 = false;
        installGenerator("bbs/zavi");
        fake.env["PATH"] = fake.path("bbs");
    }

    void installGenerator(const std::string& relative) {
        fake.writeFile(relative, "#!/bin/sh\n");
        fs::permissions(fake.root() / relative, fs::perms::owner_all);
    }

    int run(std::string keys) {
        fake.keys = std::move(keys);
        return runSetup(fake);
    }

    std::vector<std::string> screens() const { return screensOf(fake.stdoutBytes); }
    std::string bbs(std::string_view name) const {
        return fake.path("bbs") + "/" + std::string(name);
    }
    std::optional<std::string> file(std::string_view name) const {
        return fake.readFile("bbs/" + std::string(name));
    }

    FakePlatform fake;
};

// Keys up to the first fixed setting for a new file: driver yes, path yes,
// the notice's key, directory yes.
constexpr std::string_view kNewFileStart = "yy\ry";
// The same when ZAVI.CFG is found: driver yes, path yes.
constexpr std::string_view kLoadedStart = "yy";
// Fixed settings of a new file and the colour editor's "no".
std::string newSettings(std::string_view nodes) {
    return "c:\\work\ny"
           "c:\\display\ny" +
           std::string(nodes) + "\nyyynysyn";
}

// ---- Whole runs ------------------------------------------------------------------

TEST_F(SetupRunTest, NewConfigurationScreensAndFileByteForByte) {
    const int code = run(std::string(kNewFileStart) + newSettings("1") +
                         "Free for a call\n10\ny"  // node 1
                         "\r");                    // after "New ZAVI.CFG written..."
    ASSERT_EQ(code, 0) << fake.stdoutBytes;

    const std::string dir = fake.path("bbs");
    ColourSet colours = defaultColours();
    std::string spinner;
    const std::string frames[4] = {"\xB3\b", "/\b", "\xC4\b", "\\\b"};
    for (int i = 0; i < 15 * 3 + 1; ++i) {
        spinner += frames[i % 4];
    }
    const std::vector<std::string> expected = {
        "",  // banner, checked below
        crlf("You MUST have ANSI.SYS (or equivalent) loaded to run this program!\n") +
            "Do you have ANSI.SYS loaded? [Y/n] ",
        confirmation("Path to ZAVI.EXE = " + bright(dir + "/zavi")),
        crlf("Cannot open: \a\"" + bright(dir + "/ZAVI.CFG") + "\"\nWe will create " +
             bright(dir + "/ZAVI.CFG") + " as a new file!\n\n< ENTER > "),
        confirmation("New ZAVI.CFG directory is: " + bright(dir)),
        crlf("Enter path to SPITFIRE work directory: \n"),
        confirmation("SPITFIRE WORK directory is: " + bright("C:\\WORK")),
        crlf("Enter path to SPITFIRE display directory: \n"),
        confirmation("SPITFIRE DISPLAY directory is: " + bright("C:\\DISPLAY")),
        crlf("Enter number of nodes on your BBS: \n"),
        confirmation("Number of nodes is: " + bright("1")),
        "Do you want the display cleared? [y/n]: ",
        confirmation("The display will be cleared: " + bright("Y")),
        "Do you want the display paused? [y/n]: ",
        confirmation("The display will be paused: " + bright("N")),
        crlf("The last field of the display can either be the\n"
             "caller's security level, or number of calls.\n\n"
             "      <S>ecurity Level     <T>imes On       \n\n"
             "Please enter your preference. [s/t]: "),
        confirmation("<S>ecurity or <T>imes On, you entered: " + bright("S")),
        crlf(colourPreviewText(colours, "S") + "This is how the CLR display will look.\n" +
             "\aDo you want to re-configure the colors? [y/N] "),
        "",  // the fixed lines go to ZAVI.TMP
        crlf("Enter message to show for " + bright("Node1") + " when no caller is on:\n" +
             "....+....1....+....2....+....3....+....4 (limit 40 chars)\n"),
        "Enter private security level for " + bright("Node1") + ": ",
        crlf("Message that will be shown to callers on Node1 of\nsecurity level " + bright("10") +
             " or above will be:\n\n" + bright("Free for a call") +
             "\n\nIs this what you want? [Y/n] "),
        "",  // before the copy of ZAVI.TMP
        "Closing file(s). . . " + spinner + "\r\n",
        crlf("New ZAVI.CFG written...\n\n< ENTER > "),
        "\033[r\033[6;1HThank you for using ZAVI & ZAVICFG!\r\n",
    };
    std::vector<std::string> shown = screens();
    shown[0] = "";  // the banner has a test of its own
    EXPECT_EQ(shown, expected);

    EXPECT_EQ(file("ZAVI.CFG"), fileLines(fixedLines({"C:\\WORK", "C:\\DISPLAY", "1", "YNS"})) +
                                    fileLines({"Free for a call", "10"}));
    EXPECT_FALSE(file("ZAVI.OLD"));
    EXPECT_FALSE(file("ZAVI.TMP"));
    EXPECT_FALSE(file("ZAVI.NEW"));
    EXPECT_FALSE(fake.keyInputActive);
    EXPECT_EQ(fake.restoreSequence, "");
}

TEST_F(SetupRunTest, BannerBytes) {
    run("n\r");
    const std::string banner = screens()[0];
    const std::string rule(58, '\xC4');
    const std::string yellow = "\033[0;93;40m";
    EXPECT_EQ(banner,
              "\033[0m\r\n\033[2J"
              "\033[1;1H" +
                  yellow + "         \xD6" + rule +
                  "\xB7"
                  "\033[2;1H" +
                  yellow +
                  "         \xBA           "
                  "\033[0;97;40m\xAF\033[0;96;40mZAVICFG.EXE v1.01\033[0;97;40m\xAE" +
                  yellow +
                  " "
                  "\033[0;91;40mOctober 15, 1992" +
                  yellow +
                  "           \xBA"
                  "\033[3;1H" +
                  yellow + "         \xD3" + rule +
                  "\xBD"
                  "\033[4;1H\033[0;97;46m               -=\xFE "
                  "\033[0;30;46mZAVI Complimentary Configuration Program "
                  "\033[0;97;46m\xFE=-                \033[0m"
                  "\033[6;25r");
}

TEST_F(SetupRunTest, ExistingConfigurationAcceptedWithEnter) {
    const std::string previous = fileLines({"c:\\sf\\work",
                                            "c:\\sf\\display",
                                            "3",
                                            "ynt",
                                            "1;31",
                                            "1;32",
                                            "0;33",
                                            "37",
                                            "1;35",
                                            "1;36",
                                            "1;37",
                                            "1;30",
                                            "0;31",
                                            "Sysop only",
                                            "255",
                                            "Open",
                                            "0",
                                            "Free node",
                                            "10",
                                            "left over",
                                            "1"});
    fake.writeFile("bbs/ZAVI.CFG", previous);
    // Enter at every confirmation, the colour editor's question and the end.
    const int code =
        run(std::string(kLoadedStart) + std::string(6, '\r') + "\r" + std::string(3, '\r') + "\r");
    ASSERT_EQ(code, 0) << fake.stdoutBytes;

    EXPECT_EQ(file("ZAVI.CFG"),
              fileLines({"C:\\SF\\WORK", "C:\\SF\\DISPLAY", "3", "YNT", "1;31", "1;32", "0;33",
                         "37", "1;35", "1;36", "1;37", "1;30", "0;31", "Sysop only", "255", "Open",
                         "0", "Free node", "10"}));
    EXPECT_EQ(file("ZAVI.OLD"), previous);
    EXPECT_FALSE(file("ZAVI.TMP"));
    EXPECT_FALSE(file("ZAVI.NEW"));

    const std::vector<std::string> shown = screens();
    // Found at once: loading follows the path confirmation without a clear.
    EXPECT_EQ(shown[3], crlf("Reading in current ZAVI.CFG file...\n"));
    EXPECT_EQ(shown[4], confirmation("SPITFIRE WORK directory is: " + bright("C:\\SF\\WORK")));
    EXPECT_EQ(shown[7], confirmation("The display will be cleared: " + bright("Y")));
    EXPECT_EQ(shown[9], confirmation("<S>ecurity or <T>imes On, you entered: " + bright("T")));
    EXPECT_EQ(shown[12], crlf("Message that will be shown to callers on Node1 of\nsecurity level " +
                              bright("255") + " or above will be:\n\n" + bright("Sysop only") +
                              "\n\nIs this what you want? [Y/n] "));
    EXPECT_EQ(shown[shown.size() - 2],
              crlf("New ZAVI.CFG written...\nOld ZAVI.CFG written to ZAVI.OLD...\n\n< ENTER > "));
}

TEST_F(SetupRunTest, SpinnerRunsOnThroughBothCopies) {
    fake.writeFile("bbs/ZAVI.CFG", fileLines(fixedLines({"W", "D", "0", "YYS"})));
    ASSERT_EQ(run(std::string(kLoadedStart) + "yyyyyyn\r"), 0) << fake.stdoutBytes;
    const std::string frames[4] = {"\xB3\b", "/\b", "\xC4\b", "\\\b"};
    std::string first, second;
    int frame = 0;
    for (int i = 0; i < 13 * 3 + 1; ++i) {
        first += frames[frame++ % 4];
    }
    for (int i = 0; i < 13 * 3 + 1; ++i) {
        second += frames[frame++ % 4];
    }
    const std::vector<std::string> shown = screens();
    const std::size_t n = shown.size();
    EXPECT_EQ(shown[n - 5], "Closing file(s). . . " + first + "\r\n");
    EXPECT_EQ(shown[n - 3], "Closing file(s). . . " + second + "\r\n");
}

TEST_F(SetupRunTest, ConsoleDriverRefusalTouchesNoFile) {
    for (const std::string key : {"n", "N"}) {
        FakePlatform local;
        local.utf8 = false;
        local.keys = key + "x";
        ASSERT_EQ(runSetup(local), 0);
        const std::vector<std::string> shown = screensOf(local.stdoutBytes);
        ASSERT_EQ(shown.size(), 4u) << key;
        EXPECT_EQ(shown[2],
                  crlf("You will need to put the following line into your CONFIG.SYS:\n"
                       "\nDEVICE = C:\\DOS\\ANSI.SYS\n"
                       "\nMake sure that you have a C:\\DOS directory, and it contains ANSI.SYS.\n"
                       "You will then need to reboot your system for it to take effect.\n"
                       "If you need more information about ANSI.SYS, please look it up \n"
                       "in your DOS reference manuals.\n\n< ENTER > "));
        EXPECT_EQ(shown[3], "\033[r\033[6;1HThank you for using ZAVI & ZAVICFG!\r\n");
        EXPECT_TRUE(fs::is_empty(local.root())) << key;
    }
}

TEST_F(SetupRunTest, GeneratorNotFoundLeadsToTypedDirectory) {
    fake.env["PATH"] = fake.path("elsewhere");
    fake.writeFile("typed/ZAVI.CFG", fileLines(fixedLines({"W", "D", "0", "YYS"})));
    const std::string typed = fake.path("typed");
    const int code = run("y\r" + typed +
                         "\ny"
                         "yyyyyy"
                         "n"
                         "\r");
    ASSERT_EQ(code, 0) << fake.stdoutBytes;
    const std::vector<std::string> shown = screens();
    EXPECT_EQ(shown[2], crlf("\a\"ZAVI.EXE\" not found within DOS path!\n\n< ENTER > "));
    EXPECT_EQ(shown[3], crlf("Enter path to read/write ZAVI.CFG directory: \n"));
    // The typed directory is upper-cased; the platform finds it in any case.
    // The typed directory is loaded from at once after its confirmation.
    EXPECT_EQ(shown[4], confirmation("New ZAVI.CFG directory is: " + bright(upperCase(typed))) +
                            crlf("Reading in current ZAVI.CFG file...\n"));
    EXPECT_EQ(fake.readFile("typed/ZAVI.OLD"), fileLines(fixedLines({"W", "D", "0", "YYS"})));
}

TEST_F(SetupRunTest, RejectedPathLeadsToTypedDirectory) {
    fake.writeFile("bbs/ZAVI.CFG", fileLines(fixedLines({"FROM BBS", "D", "0", "YYS"})));
    fake.writeFile("other/ZAVI.CFG", fileLines(fixedLines({"FROM OTHER", "D", "0", "YYS"})));
    // Path rejected, a first typed directory rejected, the second accepted.
    ASSERT_EQ(run("yn" + fake.path("wrong") + "\nn" + fake.path("other") +
                  "\ny"
                  "yyyyyyn\r"),
              0)
        << fake.stdoutBytes;
    EXPECT_EQ(screens()[6],
              confirmation("New ZAVI.CFG directory is: " + bright(upperCase(fake.path("other")))) +
                  crlf("Reading in current ZAVI.CFG file...\n"));
    EXPECT_EQ(screens()[7], confirmation("SPITFIRE WORK directory is: " + bright("FROM OTHER")));
    EXPECT_TRUE(fake.readFile("other/ZAVI.OLD"));
    EXPECT_EQ(file("ZAVI.CFG"), fileLines(fixedLines({"FROM BBS", "D", "0", "YYS"})));
}

TEST_F(SetupRunTest, NewFileFlagSurvivesATypedDirectory) {
    // ZAVI.CFG is missing beside the generator; the operator then names a
    // directory that has one. Nothing is read from there: defaults it is.
    fake.writeFile("other/ZAVI.CFG", "KEEP\r\n");
    ASSERT_EQ(run("yy\rn" + fake.path("other") + "\ny" + newSettings("0") + "\r"), 0)
        << fake.stdoutBytes;
    EXPECT_EQ(fake.readFile("other/ZAVI.CFG"),
              fileLines(fixedLines({"C:\\WORK", "C:\\DISPLAY", "0", "YNS"})));
    EXPECT_FALSE(fake.readFile("other/ZAVI.OLD"));
    EXPECT_EQ(std::count(fake.opened.begin(), fake.opened.end(), "ZAVI.CFG"), 0);
}

TEST_F(SetupRunTest, TypedDirectoryWithoutConfigurationEndsWithCode1) {
    const std::string typed = fake.path("empty");
    fs::create_directories(fake.root() / "empty");
    EXPECT_EQ(run("yn" + typed + "\ny"), 1);
    const std::string path = upperCase(typed) + "/ZAVI.CFG";
    EXPECT_EQ(screens().back(),
              confirmation("New ZAVI.CFG directory is: " + bright(upperCase(typed))) +
                  crlf("Reading in current ZAVI.CFG file...\nCannot open: " + bright(path) + "\n") +
                  "\0337\033[r\0338\033[0m");
    EXPECT_TRUE(fs::is_empty(fake.root() / "empty"));
}

TEST(GeneratorSearch, CurrentDirectoryFirstThenPathInOrder) {
    struct Case {
        std::string name;
        std::vector<std::string> executables;  // below the root
        std::vector<std::string> plainFiles;
        std::string path;                  // PATH, "<root>" standing for the root
        std::optional<std::string> found;  // below the root
    };
    const std::vector<Case> cases = {
        {"current directory wins", {"zavi", "a/zavi"}, {}, "<root>/a", "zavi"},
        {"path in order", {"b/zavi", "c/zavi"}, {}, "<root>/a:<root>/b:<root>/c", "b/zavi"},
        {"dos name", {"a/ZAVI.EXE"}, {}, "<root>/a", "a/ZAVI.EXE"},
        {"any letter case", {"a/Zavi"}, {}, "<root>/a", "a/zavi"},
        {"not executable", {"b/zavi"}, {"a/zavi"}, "<root>/a:<root>/b", "b/zavi"},
        {"empty entries", {"b/zavi"}, {}, "::<root>/b:", "b/zavi"},
        {"nowhere", {}, {"a/zavi"}, "<root>/a", std::nullopt},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        for (const std::string& name : c.executables) {
            fake.writeFile(name, "x");
            fs::permissions(fake.root() / name, fs::perms::owner_all);
        }
        for (const std::string& name : c.plainFiles) {
            fake.writeFile(name, "x");
        }
        std::string path = c.path;
        for (std::size_t at; (at = path.find("<root>")) != std::string::npos;) {
            path.replace(at, 6, fake.root().string());
        }
        fake.env["PATH"] = path;
        std::optional<std::string> expected;
        if (c.found) {
            expected = fake.path(*c.found);
        }
        EXPECT_EQ(findGenerator(fake), expected) << c.name;
    }
}

TEST(GeneratorSearch, ConfigurationDirectoryIsTheDirectoryPart) {
    EXPECT_EQ(directoryPart("C:\\BBS\\ZAVI.EXE"), "C:\\BBS");
    EXPECT_EQ(directoryPart("C:\\ZAVI.EXE"), "C:");
    EXPECT_EQ(directoryPart("/opt/bbs/zavi"), "/opt/bbs");
    EXPECT_EQ(joinPath("C:", "ZAVI.CFG"), "C:\\ZAVI.CFG");
    EXPECT_EQ(joinPath("/opt/bbs", "ZAVI.CFG"), "/opt/bbs/ZAVI.CFG");
}

}  // namespace
}  // namespace zavi
