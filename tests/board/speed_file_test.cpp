// The speed files ZAVI<node>.DAT as the rows read them, and what a speed
// text says.
#include "board/speed_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "generator/progress_screen.h"
#include "support/fake_platform.h"
#include "support/opened_board.h"

namespace zavi {
namespace {

using testing::FakePlatform;

class SpeedFileTest : public ::testing::Test {
  protected:
    SpeedFileTest() : paths(boardPathsOf(fake, fake.path("work"))) {
        std::filesystem::create_directories(fake.root() / "work");
    }

    // Standard output is no terminal, so it holds only the console texts.
    FakePlatform fake;
    ProgressScreen progress{withoutTerminal(fake)};
    BoardPaths paths;
};

TEST_F(SpeedFileTest, SpeedTextIsTheFirstLineOfTheNodesFile) {
    struct Case {
        std::string content;
        std::string speed;
    };
    const Case cases[] = {
        {"9600E\r\n", "9600E"},
        {"Local \r\n", "Local "},
        {"28800 \r\nsecond line\r\n", "28800 "},
        {"28800\n", "28800"},
        {"\r\n", " "},                // an empty line reads as a single blank
        {"", " "},                    // so does an empty file
        {"2400", "2400"},             // a line without its line end is still this file's
        {"1152000E\r\n", "1152000"},  // at most seven characters come back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file \"" + c.content + "\"");
        fake.writeFile("work/ZAVI12.DAT", c.content);
        EXPECT_EQ(readSpeedText(paths, 12, fake, progress), c.speed);
    }
    EXPECT_EQ(fake.stdoutBytes, "");
}

TEST_F(SpeedFileTest, SpeedTextIsLookedUpByThePlainNodeNumber) {
    fake.writeFile("work/ZAVI07.DAT", "2400 \r\n");
    fake.writeFile("work/ZAVI7.DAT", "9600 \r\n");
    EXPECT_EQ(readSpeedText(paths, 7, fake, progress), "9600 ");
}

TEST_F(SpeedFileTest, MissingSpeedFileGivesEmptyTextAndTwoConsoleLines) {
    EXPECT_EQ(readSpeedText(paths, 5, fake, progress), "");
    EXPECT_EQ(fake.stdoutBytes, "\n\n\nCannot open " + fake.path("work/ZAVI5.DAT") +
                                    " file.\nError Handled.  Continuing on!\n");
}

// What a speed text says: the speed, the error-correction suffix, a local
// caller; a text the generator would never write says nothing.
TEST(ConnectionSpeed, ReadsTheSpeedFilesText) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> bitsPerSecond;
        bool errorCorrection;
        bool local;
    };
    const Case cases[] = {
        {"14400 ", 14400, false, false},          {"28800E", 28800, true, false},
        {"115200E", 115200, true, false},         {"2400", 2400, false, false},
        {"Local ", std::nullopt, false, true},    {"LocalE", std::nullopt, true, true},
        {"Local", std::nullopt, false, true},     {"00 ", 0, false, false},
        {" ", std::nullopt, false, false},        {"", std::nullopt, false, false},
        {"E", std::nullopt, false, false},        {"9600EE", std::nullopt, false, false},
        {"9600x", std::nullopt, false, false},    {" 9600", std::nullopt, false, false},
        {"12345678", std::nullopt, false, false}, {"local ", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        const ConnectionSpeed speed = connectionSpeed(c.text);
        EXPECT_EQ(speed.bitsPerSecond, c.bitsPerSecond);
        EXPECT_EQ(speed.errorCorrection, c.errorCorrection);
        EXPECT_EQ(speed.local, c.local);
    }
}

}  // namespace
}  // namespace zavi
