// Whatever the operator types, and whatever an existing ZAVI.CFG holds, the
// setup program ends in one of its ways (0, or 1 when input runs out or a
// file cannot be read, 255 when one cannot be written) and a configuration it
// wrote is one the generator can read line by line: thirteen fixed lines and
// two per node, none longer than the generator's line buffer. Sessions are
// made from a fixed seed, so a failure can be replayed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/config.h"
#include "setup/dialogue.h"
#include "support/fake_platform.h"
#include "support/seeded_random.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

class KeyMaker : public SeededRandom {
  public:
    using SeededRandom::SeededRandom;

    // Mostly answers a sysop would give, now and then anything at all.
    std::string answer() {
        static const std::vector<std::string> sensible = {
            "y",           "Y",          "n",
            "N",           "\n",         "\r",
            "3\n",         "0\n",        "-2\n",
            "abc\n",       "c:\\work\n", "../work\n",
            "Free line\n", "10\n",       "7\n",
            "d\n",         "D\n",        "5D\n",
            "\x7F",        "\b",         std::string(60, 'x') + "\n",
            "\x1B[A",      "\xC3\xA9",   "\xE2\x82\xAC",
            "s",           "t"};
        if (chance(10)) {
            return std::string(1, static_cast<char>(below(256)));
        }
        return sensible[static_cast<std::size_t>(below(static_cast<int>(sensible.size())))];
    }

    std::string keys() {
        std::string text;
        int answers = below(120);
        for (int i = 0; i < answers; ++i) {
            text += answer();
        }
        return text;
    }

    std::string existingConfig() {
        std::string text;
        int lines = below(30);
        for (int i = 0; i < lines; ++i) {
            switch (below(4)) {
                case 0:
                    for (int k = below(300); k > 0; --k) {
                        text += static_cast<char>(below(256));
                    }
                    break;
                case 1:
                    text += std::to_string(below(5));
                    break;
                default:
                    text += "line " + std::to_string(i);
            }
            text += chance(80) ? "\r\n" : "\n";
        }
        return text;
    }
};

TEST(SetupRobustnessTest, AnyInputEndsInOneOfTheWaysAndLeavesAReadableConfiguration) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        KeyMaker maker(seed);
        FakePlatform fake;
        fake.utf8 = maker.chance(50);
        fake.writeFile("bbs/zavi", "#!/bin/sh\n");
        std::filesystem::permissions(fake.root() / "bbs/zavi", std::filesystem::perms::owner_all);
        fake.env["PATH"] = fake.path("bbs");
        const bool existing = maker.chance(50);
        const std::string previous = existing ? maker.existingConfig() : std::string();
        if (existing) {
            fake.writeFile("bbs/ZAVI.CFG", previous);
        }
        fake.keys = maker.keys();

        const int exitCode = runSetup(fake);

        ASSERT_TRUE(exitCode == 0 || exitCode == 1 || exitCode == 255) << exitCode;
        EXPECT_FALSE(fake.keyInputActive);
        std::optional<std::string> config = fake.readFile("bbs/ZAVI.CFG");
        if (!config || (existing && *config == previous)) {
            continue;
        }
        // A new configuration: whole lines of at most 49 characters, 13 + 2 per node.
        std::vector<std::string> lines = linesOf(*config);
        ASSERT_GE(lines.size(), 13u);
        for (const std::string& line : lines) {
            ASSERT_TRUE(line.ends_with("\r\n")) << line;
            EXPECT_LE(line.size() - 2, kConfigLineLimit) << line;
            // No line end or end-of-file mark inside a value shifts or cuts the lines after it.
            EXPECT_EQ(line.find_first_of("\n\x1A"), line.size() - 1) << line;
        }
        EXPECT_EQ(lines.size() % 2, 1u);
        EXPECT_FALSE(fake.exists("bbs/ZAVI.TMP"));
    }
}

}  // namespace
}  // namespace zavi::testing
