// Whatever the host's files and the configuration hold, a run ends in one of
// its two ways, 0 with both bulletins whole or 255 with the error report, and
// never reads or writes out of bounds (the sanitizer build watches that).
// Boards are made from a fixed seed, so a failure can be replayed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/run.h"
#include "platform/ascii_case.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "support/fake_platform.h"
#include "support/seeded_random.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

class BoardMaker : public SeededRandom {
  public:
    using SeededRandom::SeededRandom;

    // A line that is mostly sensible, now and then long or full of control bytes.
    std::string line(const std::vector<std::string>& sensible) {
        switch (below(6)) {
            case 0:
                return bytes(80);
            case 1:
                return std::string(static_cast<std::size_t>(below(300)), 'x');
            default:
                return sensible[static_cast<std::size_t>(below(static_cast<int>(sensible.size())))];
        }
    }

    std::string lineEnd() { return chance(80) ? "\r\n" : chance(50) ? "\n" : "\r"; }

    std::string config() {
        if (chance(5)) {
            return bytes(400);
        }
        std::string text;
        auto add = [&](const std::string& value) { text += value + lineEnd(); };
        add(line({"..\\work", "../WORK", "..\\missing", ""}));
        add(line({"..\\display", "../Display", "..\\nowhere", ""}));
        add(line({"1", "3", "25", "0", "-4", "abc", "999", "", "40000"}));
        add(line({"YNS", "yns", "Y", "", "NYT", "YYS"}));
        for (int area = 0; area < 9; ++area) {
            add(line({"1;33", "0;31", "", "37", "1;36;5"}));
        }
        int pairs = below(40);
        for (int pair = 0; pair < pairs; ++pair) {
            add(line({"Free line", "", "Sysop only", std::string(45, 'n')}));
            add(line({"0", "10", "20", "-5", "abc", "32767", " 20"}));
        }
        if (chance(10)) {
            text += '\x1A' + bytes(20);
        }
        return text;
    }

    std::string dropFile() {
        std::string text;
        int lines = chance(85) ? 24 + below(5) : below(24);
        for (int number = 1; number <= lines; ++number) {
            std::string value = "#" + std::to_string(number);
            if (number == 5)
                value = line({"9600", "0", "00", "28800", "14400XYZ", ""});
            if (number == 11)
                value = line({"10", "20", "-1", "999999", "abc", ""});
            if (number == 21)
                value = line({"TRUE", "FALSE", "true", "TRUE "});
            if (number == 24)
                value = line({"1", "2", "01", "1 ", "../x", "12345", "", "A:"});
            text += value + lineEnd();
        }
        return text;
    }

    // Status records that mostly name callers within the user file.
    std::string statusFile(int users) {
        std::string text;
        int records = below(30);
        for (int i = 0; i < records; ++i) {
            int index = chance(70) ? below(users + 2) : chance(50) ? -1 : below(65536) - 32768;
            text += static_cast<char>(index & 0xFF);
            text += static_cast<char>((index >> 8) & 0xFF);
            text += chance(80) ? "LDFTRNCUQWldx"[below(13)] : static_cast<char>(below(256));
            text += std::string(3, static_cast<char>(below(256)));
        }
        if (chance(20)) {
            text += bytes(5);  // a record cut short
        }
        return text;
    }
};

// The host path the run last opened for writing with the extension
// `extension`: where its bulletin of that kind is.
std::string bulletinPath(const FakePlatform& platform, std::string_view extension) {
    std::string path;
    for (const FileOperation& operation : platform.fileOperations) {
        if (operation.kind == FileOperationKind::kOpenWrite &&
            upperCase(operation.path).ends_with(extension)) {
            path = operation.path;
        }
    }
    return path;
}

TEST(RobustnessTest, AnyBoardEndsInOneOfTheTwoWays) {
    for (unsigned seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardMaker maker(seed);
        FakePlatform platform;
        platform.terminal = maker.chance(30);
        platform.writeFile("bin/ZAVI.CFG", maker.config());
        platform.writeFile("host/SFDOORS.DAT", maker.dropFile());
        const int users = maker.below(6);
        if (maker.chance(95)) {
            platform.writeFile("work/SFWHOSON.DAT", maker.statusFile(users));
        }
        if (maker.chance(95)) {
            platform.writeFile("work/SFUSERS.DAT", maker.bytes(users * 315 + 200));
        }
        for (int node = 1; node <= 5; ++node) {
            if (maker.chance(70)) {
                platform.writeFile("work/ZAVI" + std::to_string(node) + ".DAT", maker.bytes(12));
            }
        }
        platform.writeFile("display/.keep", "");
        platform.workingDirectory = platform.path("host");

        const int exitCode = runGenerator(newRunContext(platform, {}), platform);

        ASSERT_TRUE(exitCode == 0 || exitCode == 255) << exitCode;
        if (exitCode == 0) {
            for (const std::string& path :
                 {bulletinPath(platform, ".BBS"), bulletinPath(platform, ".CLR")}) {
                // A relative path names a file below the double's current directory.
                std::string host = path;
                if (!host.starts_with('/')) {
                    host = joinHostPath(platform.workingDirectory, host);
                }
                std::optional<std::string> bulletin =
                    readFileBytes(matchLetterCase(platform, host).value_or(host));
                ASSERT_TRUE(bulletin) << path;
                // Whole: the version line, or the closing pause after it, ends the file.
                const bool endsWithFooter =
                    bulletin->ends_with("=-\r\n") || bulletin->ends_with("=-\r\n\x10\r\n");
                EXPECT_TRUE(endsWithFooter) << path;
            }
        } else {
            EXPECT_NE(platform.stdoutBytes.find("ZAVI !FATAL! ERROR"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace zavi::testing
