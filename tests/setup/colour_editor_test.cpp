#include "setup/colour_editor.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "build_config.h"
#include "platform/cp437.h"
#include "setup/console.h"
#include "setup/setup_run.h"
#include "support/fake_platform.h"
#include "support/scratch_directory.h"
#include "support/terminal_session.h"
#include "support/test_files.h"
#include "support/vt_screen.h"

namespace zavi {
namespace {

using testing::FakePlatform;
using testing::ScratchDirectory;

// "\033[<code>m<text>\033[0m": a text in a colour, as the preview writes it.
std::string sgr(std::string_view code, std::string_view text) {
    return "\033[" + std::string(code) + "m" + std::string(text) + "\033[0m";
}

// Codes that are none of the palette's, one per area, so that each area's
// colour can be told apart in what is written.
ColourSet distinctColours() {
    return ColourSet{{"0;41", "0;42", "0;43", "0;44", "0;45", "0;46", "0;47", "4;31", "4;32"}};
}

// The preview's lines without their SGR sequences, for column checks.
std::vector<std::string> plainLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\033') {
            i = text.find('m', i);
        } else if (text[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    lines.pop_back();  // after the last line end
    return lines;
}

// ---- The preview ----------------------------------------------------------

TEST(ColourPreview, SecurityLevelVariantByteForByte) {
    const ColourSet c = distinctColours();
    const std::string rule2(79, '\xCD');
    const std::string rule1(79, '\xC4');
    const std::string expected =
        std::string(16, ' ') +
        sgr("0;41", std::string(" \xF0 Who is logged on ") + build::kBoardName + " now? \xF0") +
        "\n" + sgr("0;42", rule2) + "\n" + " " +
        sgr("0;43",
            "Caller                From                 Is                  Node  Bps  Sec") +
        "\n" + sgr("0;42", rule1) + "\n" +
        // caller rows: name 22, city 21, activity 22, node 4, speed 5, last 3
        " " + sgr("0;44", "Zoltan Kovacs") + std::string(9, ' ') +
        sgr("0;45", "Budapest, Hungary") + std::string(4, ' ') +
        sgr("0;46", "Chatting with Sysop") + std::string(3, ' ') + sgr("0;47", "1") + "   " +
        sgr("4;31", "9600") + " " + sgr("4;32", "999") + "\n" + " " +
        sgr("0;44", "Mary Ann Whitfield") + std::string(4, ' ') + sgr("0;45", "Springfield, Ohio") +
        std::string(4, ' ') + sgr("0;46", "Available for Chat") + std::string(4, ' ') +
        sgr("0;47", "2") + "   " + sgr("4;31", "2400") + " " + sgr("4;32", "600") + "\n" +
        // no-caller rows: the text from column 23 to 65, the node in column 66
        " \033[0mNo caller this node   " + std::string(kSampleNoCallerText) +
        std::string(43 - kSampleNoCallerText.size(), ' ') + sgr("0;47", "3") + "\n" +
        " \033[0mNo caller this node   Sysop's private node. No public access.    " +
        sgr("0;47", "4") + "\n" + sgr("0;42", rule2) + "\n" +
        "-=\xFE \033[1;37mZAVI\033[0m v1.01\xE1 \xFE=-\n";
    EXPECT_EQ(colourPreviewText(c, true), expected);
}

TEST(ColourPreview, LastFieldChoiceSelectsTitlesWidthsAndValues) {
    struct Case {
        std::string choice;
        std::string titles;
        std::string row5Tail;  // columns 66 to the end of line 5
        std::string row6Tail;
    };
    const std::string security =
        " Caller                From                 Is                  Node  Bps  Sec";
    const std::string calls =
        " Caller                From                 Is                  Node Bps Calls";
    const std::vector<Case> cases = {
        {"S", security, "1   9600 999", "2   2400 600"},
        {"T", calls, "1  9600  295", "2  2400  391"},
        {"s", calls, "1  9600  295", "2  2400  391"},
        {"", calls, "1  9600  295", "2  2400  391"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("choice \"" + c.choice + "\"");
        Configuration config;
        config.lastFieldChoice = c.choice;
        const std::string text = colourPreviewText(distinctColours(), config.showsSecurityLevel());
        const std::vector<std::string> lines = plainLines(text);
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines[2], c.titles);
        EXPECT_EQ(lines[4].substr(66), c.row5Tail);
        EXPECT_EQ(lines[5].substr(66), c.row6Tail);
        for (int row : {4, 5}) {
            EXPECT_EQ(lines[row].size(), 78u);
            EXPECT_EQ(lines[row][0], ' ');
            EXPECT_NE(lines[row][1], ' ');   // name
            EXPECT_NE(lines[row][23], ' ');  // city
            EXPECT_NE(lines[row][44], ' ');  // activity
        }
        EXPECT_EQ(lines[4].substr(44, 19), "Chatting with Sysop");
        EXPECT_EQ(lines[5].substr(44, 18), "Available for Chat");
        EXPECT_EQ(lines[6].substr(0, 23), " No caller this node   ");
        EXPECT_EQ(lines[6].substr(66), "3");
        EXPECT_EQ(lines[7].substr(23), "Sysop's private node. No public access.    4");
        // Each field's text is coloured; its filling blanks are in the default rendition.
        EXPECT_NE(
            text.find(sgr("0;47", "1") + (c.choice == "S" ? "   " : "  ") + sgr("4;31", "9600")),
            std::string::npos);
    }
}

TEST(ColourPreview, MarkedAreaCarriesItsBlinkMarkInEveryElement) {
    ColourSet colours = distinctColours();
    colours[kRulesColour] = "0;42;5";
    colours[kNodeColour] = "37;5";
    const std::string text = colourPreviewText(colours, true);
    auto count = [&](std::string_view needle) {
        std::size_t n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos;
             at = text.find(needle, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("\033[0;42;5m"), 3u);  // all three rules
    EXPECT_EQ(count("\033[37;5m"), 4u);    // two caller rows, two no-caller rows
}

// ---- The palette ------------------------------------------------------------

TEST(Palette, MenuBytes) {
    EXPECT_EQ(paletteMenuText(),
              "  \033[0m1. \033[1;31mbright red      \033[0m5. \033[1;35mbright magenta     "
              "\033[0m 9. \033[0;31mred       \033[0m13. \033[0;35mmagenta\n"
              "  \033[0m2. \033[1;32mbright green    \033[0m6. \033[1;36mbright cyan        "
              "\033[0m10. \033[0;32mgreen     \033[0m14. \033[0;36mcyan\n"
              "  \033[0m3. \033[1;33myellow          \033[0m7. \033[1;37mbright white       "
              "\033[0m11. \033[0;33mbrown     \033[0m15. \033[0;37mgray\033[0m\n"
              "  \033[0m4. \033[1;34mbright blue     \033[0m8. \033[1;30mdark gray          "
              "\033[0m12. \033[0;34mblue\033[0m\n\n");
}

TEST(Palette, ChoiceLineByTheNumberRule) {
    struct Case {
        std::string line;
        std::string code;  // "" = no change
    };
    const std::vector<Case> cases = {
        {"1", "1;31"},  {"7", "1;37"},  {"8", "1;30"},  {"12", "0;34"}, {"15", "0;37"},
        {" 5", "1;35"}, {"05", "1;35"}, {"5D", "1;35"}, {"+9", "0;31"}, {"", ""},
        {"0", ""},      {"16", ""},     {"-3", ""},     {"abc", ""},    {"D", ""},
        {"d", ""},      {"D5", ""},     {"-0", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paletteChoice(c.line), c.code) << "choice line \"" << c.line << "\"";
    }
}

// ---- The editor ---------------------------------------------------------------

// What `write` sends to a console like the ones the editor runs on.
std::string written(const std::function<void(SetupConsole&)>& write) {
    FakePlatform platform;
    platform.utf8 = false;
    SetupConsole console(platform);
    write(console);
    return platform.stdoutBytes;
}

// What writeDialogue sends for `text`.
std::string dialogue(const std::string& text) {
    return written([&](SetupConsole& c) { writeDialogue(c, text); });
}

// The code that blinks on a screen ("" when none does): the text in front of
// the first ";5m".
std::string markedCode(const std::string& screen) {
    const std::size_t mark = screen.find(";5m");
    if (mark == std::string::npos) {
        return "";
    }
    const std::size_t start = screen.rfind("\033[", mark) + 2;
    return screen.substr(start, mark - start);
}

// One run of the editor on a fresh console, with the fixture's colours and
// the last-field choice S unless the test changes them before `run`.
struct EditorRun {
    EditorRun() {
        platform.utf8 = false;
        config.lastFieldChoice = "S";
        config.colours = distinctColours();
    }

    // Runs the editor on `keys` and splits what it wrote into screens, one
    // per clearing of the dialogue region.
    void run(std::string_view keys) {
        platform.keys = keys;
        editColours(config, console);
        const std::string clear = written([](SetupConsole& c) { clearDialogue(c); });
        const std::string& out = platform.stdoutBytes;
        ASSERT_FALSE(clear.empty());
        ASSERT_EQ(out.rfind(clear, 0), 0u) << "the editor starts with a cleared region";
        for (std::size_t at = 0; at < out.size();) {
            const std::size_t next = out.find(clear, at + clear.size());
            screens.push_back(out.substr(at + clear.size(), next - at - clear.size()));
            at = next;
        }
    }

    // The code blinking on each screen, in order.
    std::vector<std::string> marks() const {
        std::vector<std::string> result;
        for (const std::string& screen : screens) {
            result.push_back(markedCode(screen));
        }
        return result;
    }

    // The final preview with the colours as they are now.
    std::string finalScreen() const {
        return dialogue(colourPreviewText(config.colours, config.showsSecurityLevel())) +
               dialogue("This is how the CLR display will look.\n") +
               dialogue("\aDo you want to re-configure the colors? [y/N] ");
    }

    FakePlatform platform;
    SetupConsole console{platform};
    Configuration config;
    std::vector<std::string> screens;
};

// The marks of editing areas `first` to `last` with the fixture's colours.
std::vector<std::string> areaMarks(int first, int last) {
    std::vector<std::string> result;
    for (int area = first; area <= last; ++area) {
        result.push_back(distinctColours()[area]);
    }
    return result;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> result;
    for (const auto& part : parts) {
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

const std::string kNone;          // a screen on which nothing blinks: the final preview
const std::string kEnter = "\n";  // ends a line of scripted input
std::string enters(int n) {
    return std::string(static_cast<std::size_t>(n), '\n');
}

TEST(ColourEditor, AnyKeyButYAtTheFirstPreviewAcceptsTheColours) {
    for (std::string key : {"\r", "n", "N", "x"}) {
        SCOPED_TRACE("key " + key);
        EditorRun editor;
        editor.run(key);
        ASSERT_EQ(editor.screens.size(), 1u);
        EXPECT_EQ(editor.screens[0], editor.finalScreen());
        EXPECT_EQ(editor.config.colours.codes, distinctColours().codes);
    }
}

TEST(ColourEditor, EnterAtAllNineAreasChangesNothing) {
    EditorRun editor;
    editor.run("y" + enters(9) + "n");
    EXPECT_EQ(editor.config.colours.codes, distinctColours().codes);
    EXPECT_EQ(editor.marks(), join({{kNone}, areaMarks(1, 9), {kNone}}));
    ASSERT_EQ(editor.screens.size(), 11u);
    EXPECT_EQ(editor.screens.front(), editor.finalScreen());
    EXPECT_EQ(editor.screens.back(), editor.screens.front());

    // An editing screen: the preview with the area marked, the palette, the prompt.
    ColourSet marked = distinctColours();
    marked[kFromColour] += ";5";
    const std::string editing =
        dialogue(colourPreviewText(marked, true)) + dialogue(std::string(paletteMenuText())) +
        dialogue("Specify color for flashing area: < ENTER > = No change; \"D\" if done: ");
    EXPECT_EQ(editor.screens[5].substr(0, editing.size()), editing);
}

TEST(ColourEditor, OneAnswerAtOneArea) {
    struct Case {
        int area;
        std::string answer;
        std::string code;  // the area's code afterwards
        bool ends;         // the answer leads to the final preview
    };
    const std::vector<Case> cases = {
        {1, "7", "1;37", false},  {2, "12", "0;34", false}, {3, "5D", "1;35", false},
        {3, " 5", "1;35", false}, {3, "05", "1;35", false}, {3, "abc", "0;43", false},
        {3, "0", "0;43", false},  {3, "16", "0;43", false}, {3, "-3", "0;43", false},
        {3, "d", "0;43", true},   {3, "D", "0;43", true},   {9, "D", "4;32", true},
        {9, "15", "0;37", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.answer + "\" at area " + std::to_string(c.area));
        // Enter up to the area, the answer, then Enter for whatever areas follow
        // and one key that is no Y at the final preview.
        EditorRun editor;
        editor.run("y" + enters(c.area - 1) + c.answer + kEnter + enters(9 - c.area) + "n");

        ColourSet expected = distinctColours();
        expected[c.area] = c.code;
        EXPECT_EQ(editor.config.colours.codes, expected.codes);
        const int lastEdited = c.ends ? c.area : 9;
        EXPECT_EQ(editor.marks(), join({{kNone}, areaMarks(1, lastEdited), {kNone}}));
        EXPECT_EQ(editor.screens.back(), editor.finalScreen());
    }
}

TEST(ColourEditor, YesAfterDoneStartsAgainAtAreaOne) {
    EditorRun editor;
    editor.run("y" + enters(2) + "d" + kEnter + "Y" + "7" + kEnter + enters(2) + "D" + kEnter +
               "y" + enters(9) + "n");
    ColourSet expected = distinctColours();
    expected[kTitleColour] = "1;37";
    EXPECT_EQ(editor.config.colours.codes, expected.codes);
    EXPECT_EQ(editor.marks(), join({{kNone},
                                    areaMarks(1, 3),
                                    {kNone},
                                    areaMarks(1, 4),
                                    {kNone, "1;37"},
                                    areaMarks(2, 9),
                                    {kNone}}));
}

TEST(ColourEditor, ShortCodeKeepsNeitherMarkNorLosesCharacters) {
    EditorRun editor;
    editor.config.colours[kNameColour] = "37";
    editor.config.colours[kSpeedColour] = "";
    editor.run("y" + enters(9) + "n");
    EXPECT_EQ(editor.config.colours[kNameColour], "37");
    EXPECT_EQ(editor.config.colours[kSpeedColour], "");
    ASSERT_EQ(editor.screens.size(), 11u);
    EXPECT_EQ(markedCode(editor.screens[4]), "37");
    EXPECT_NE(editor.screens[8].find("\033[;5m9600"), std::string::npos);
}

TEST(ColourEditor, CallsVariantFollowsTheLastFieldChoice) {
    EditorRun editor;
    editor.config.lastFieldChoice = "T";
    editor.run("y6" + kEnter + "d" + kEnter + "n");
    ASSERT_EQ(editor.screens.size(), 4u);
    for (const std::string& screen : editor.screens) {
        EXPECT_NE(screen.find("Node Bps Calls"), std::string::npos);
        EXPECT_EQ(screen.find("Sec"), std::string::npos);
    }
    EXPECT_EQ(editor.config.colours[kTitleColour], "1;36");
}

// ---- On a real terminal -------------------------------------------------------

// A directory for one run of zavicfg: a stand-in generator to be found on the
// search path and a ZAVI.CFG beside it.
struct SetupDirectory {
    SetupDirectory() {
        const std::filesystem::path generator = root / "zavi";
        std::ofstream(generator) << "#!/bin/sh\n";
        std::filesystem::permissions(generator, std::filesystem::perms::owner_all);
        std::ofstream(root / "ZAVI.CFG", std::ios::binary)
            << "\\BBS\\WORK\r\n\\BBS\\DISPLAY\r\n1\r\nYNS\r\n"
               "1;33\r\n1;34\r\n1;37\r\n1;36\r\n1;36\r\n1;36\r\n1;33\r\n1;36\r\n1;36\r\n"
               "Waiting for a call\r\n0\r\n";
    }
    ScratchDirectory scratch{"zavi-colours-"};
    const std::filesystem::path& root = scratch.path();
};

// Columns `first` to `last` of a row, all blinking or none.
::testing::AssertionResult blinking(const testing::VtScreen& screen, int row, int first, int last,
                                    bool expected) {
    for (int column = first; column <= last; ++column) {
        if (screen.cell(row, column).blink != expected) {
            return ::testing::AssertionFailure() << "row " << row << " column " << column
                                                 << (expected ? " does not blink" : " blinks");
        }
    }
    return ::testing::AssertionSuccess();
}

// Twins in process: the ColourEditor tests above (the prompts, the answers and
// the marks, byte for byte). Here what only a terminal shows: the marked area
// blinking and the palette's names in their colours.
TEST(ColourEditorOnTerminal, MarkedAreaBlinksAndThePaletteShowsItsColours) {
    SetupDirectory directory;
    testing::TerminalSession session({.argv = {testing::builtProgram("zavicfg").string()},
                                      .workingDirectory = directory.root.string(),
                                      .environment = {"PATH=" + directory.root.string()}});
    // Through the dialogue: console driver, generator path, six loaded settings.
    const std::vector<std::string> prompts = {"Do you have ANSI.SYS loaded?",
                                              "Path to zavi",
                                              "SPITFIRE WORK directory is:",
                                              "SPITFIRE DISPLAY directory is:",
                                              "Number of nodes is:",
                                              "The display will be cleared:",
                                              "The display will be paused:",
                                              "you entered:",
                                              "Do you want to re-configure the colors?"};
    for (const std::string& prompt : prompts) {
        ASSERT_TRUE(session.waitForText(prompt)) << prompt << "\n" << session.screen().screenText();
        session.send("y");
    }
    const std::string choicePrompt = "Specify color for flashing area";
    ASSERT_TRUE(session.waitForText(choicePrompt)) << session.screen().screenText();
    const testing::VtScreen& screen = session.screen();

    // The preview starts at the top of the dialogue region, row 6; the title
    // (area 1) blinks from column 17 on, nothing else does.
    const std::string title =
        std::string(" \xF0 Who is logged on ") + build::kBoardName + " now? \xF0";
    const int titleEnd = 16 + static_cast<int>(title.size());
    EXPECT_EQ(screen.rowText(6), std::string(16, ' ') + cp437ToUtf8(title));
    EXPECT_TRUE(blinking(screen, 6, 1, 16, false));
    EXPECT_TRUE(blinking(screen, 6, 17, titleEnd, true));
    EXPECT_TRUE(blinking(screen, 7, 1, 79, false));
    EXPECT_EQ(screen.pcAttribute(6, 18), 0x8E);  // blinking yellow

    // The palette: every name in its own colour, every number in the default.
    struct Entry {
        std::string label;  // number and name as the menu shows them
        int attribute;
    };
    const std::vector<Entry> palette = {
        {"1. bright red", 0x0C},   {"2. bright green", 0x0A},   {"3. yellow", 0x0E},
        {"4. bright blue", 0x09},  {"5. bright magenta", 0x0D}, {"6. bright cyan", 0x0B},
        {"7. bright white", 0x0F}, {"8. dark gray", 0x08},      {"9. red", 0x04},
        {"10. green", 0x02},       {"11. brown", 0x06},         {"12. blue", 0x01},
        {"13. magenta", 0x05},     {"14. cyan", 0x03},          {"15. gray", 0x07},
    };
    for (const Entry& entry : palette) {
        int row = 0;
        std::size_t at = std::string::npos;
        for (int menuRow = 16; menuRow <= 19 && at == std::string::npos; ++menuRow) {
            at = screen.rowText(menuRow).find(" " + entry.label);
            row = menuRow;
        }
        ASSERT_NE(at, std::string::npos) << entry.label;
        const int number = static_cast<int>(at) + 2;  // 1-based column of the number
        const int name = number + static_cast<int>(entry.label.find(' ')) + 1;
        EXPECT_EQ(screen.pcAttribute(row, number), 0x07) << entry.label;
        for (int column = name; column < number + static_cast<int>(entry.label.size()); ++column) {
            EXPECT_EQ(screen.pcAttribute(row, column), entry.attribute)
                << entry.label << " column " << column;
        }
    }

    // Bright red for the title: it stops blinking and the rules (area 2) blink.
    session.send("1\r");
    for (int wait = 0; wait < 100 && !screen.cell(7, 1).blink; ++wait) {
        session.settle(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(blinking(screen, 6, 17, titleEnd, false));
    EXPECT_EQ(screen.pcAttribute(6, 18), 0x0C);
    for (int row : {7, 9, 14}) {
        EXPECT_TRUE(blinking(screen, row, 1, 79, true)) << "rule in row " << row;
    }
    EXPECT_TRUE(blinking(screen, 9, 80, 80, false));
}

}  // namespace
}  // namespace zavi
