// A ZAVI.CFG of any bytes loaded by the setup program, every value accepted
// as loaded, and written back; sometimes a read of it fails.
//
// Invariants: the session ends with the farewell (exit 0) or, after a failed
// read, with exit 255 and ZAVI.CFG as it was and no success message. After
// exit 0 the new ZAVI.CFG is lines that each end in CR LF, hold no LF and at
// most 49 characters; the generator's reader finds exactly these lines; they
// are the loaded fixed part (the directories and flags upper-cased, every
// field cut to its limit) and one pair per node, each the loaded lines of
// that pair cut to 40 and 5 characters; and ZAVI.OLD holds every line of the
// old file, in the copy's pieces of at most 255 characters.
//
// Input: three bytes of read plan (only its failing byte is used: the file
// is real), then the file.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "fuzz_support.h"
#include "platform/ascii_case.h"
#include "setup/dialogue.h"
#include "support/fake_platform.h"

namespace zavi::fuzzing {
namespace {

// Driver yes, the generator's directory yes, the six loaded settings yes, no
// colour changes, then yes to every node's pair, and a key for the end.
std::string acceptingKeys() {
    return "yy"
           "yyyyyy"
           "n" +
           std::string(1000, 'y') + "\r";
}

// The lines of a file each ended by CR LF, or nothing when it is not such.
std::optional<std::vector<std::string>> crLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

void checkWrittenBack(testing::FakePlatform& fake, const std::string& loaded) {
    const std::string written = fake.readFile("bbs/ZAVI.CFG").value_or("<missing>");
    const std::optional<std::vector<std::string>> lines = crLfLines(written);
    FUZZ_CHECK(lines.has_value(), "not CR LF lines: " + shown(written));
    FUZZ_CHECK(lines->size() >= 13, shown(written));
    for (const std::string& line : *lines) {
        FUZZ_CHECK(line.find('\n') == std::string::npos && line.size() <= kConfigLineLimit,
                   shown(line));
    }

    const std::vector<std::string> source = expectedLines(loaded, kLoadedConfigRules);
    auto sourceLine = [&](std::size_t i) { return lineOrMissing(source, i, kLoadedConfigRules); };
    const std::vector<std::string> fixed = {
        upperCase(sourceLine(0)),
        upperCase(sourceLine(1)),
        cut(sourceLine(2), kNodeCountTextLimit),
        upperCase(cut(sourceLine(3), kFlagsLineLimit)),
    };
    for (std::size_t i = 0; i < 13; ++i) {
        const std::string expected = i < 4 ? fixed[i] : cut(sourceLine(i), kColourCodeLimit);
        FUZZ_CHECK((*lines)[i] == expected, "line " + std::to_string(i + 1) + ": " +
                                                shown((*lines)[i]) + " / " + shown(expected));
    }
    const int nodes = std::max<int>(0, parseNumber((*lines)[2]));
    FUZZ_CHECK(lines->size() == 13 + 2 * static_cast<std::size_t>(nodes),
               std::to_string(lines->size()) + " lines for " + std::to_string(nodes) + " nodes");
    for (std::size_t i = 13; i < lines->size(); ++i) {
        const std::size_t limit = (i % 2 == 1) ? kNoCallerTextLimit : kPrivateLevelLimit;
        FUZZ_CHECK((*lines)[i] == cut(sourceLine(i), limit),
                   "line " + std::to_string(i + 1) + ": " + shown((*lines)[i]));
    }

    // The generator reads the same number of lines, whatever bytes they hold.
    LineReader reader = lineReaderFor(memoryFile(written, ReadPlan{}), kConfigLines);
    for (std::size_t i = 0; i < lines->size(); ++i) {
        FUZZ_CHECK(readLine(reader).status == LineStatus::kLine, "line " + std::to_string(i + 1));
    }
    FUZZ_CHECK(readLine(reader).status == LineStatus::kEnded, "a line more for the generator");

    // The old file is kept line by line, in the pieces of the copy.
    std::string kept;
    for (const std::string& piece : expectedPieces(loaded)) {
        kept += piece + "\r\n";
    }
    const std::string backup = fake.readFile("bbs/ZAVI.OLD").value_or("<missing>");
    FUZZ_CHECK(backup == kept, shown(backup) + " / " + shown(kept));
    FUZZ_CHECK(!fake.exists("bbs/ZAVI.TMP"), "ZAVI.TMP left");
}

}  // namespace
}  // namespace zavi::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zavi;
    using namespace zavi::fuzzing;
    FuzzInput input(data, size);
    const ReadPlan plan = readPlan(input);
    const std::string loaded = input.rest();

    testing::FakePlatform fake;
    fake.utf8 = false;
    fake.writeFile("bbs/zavi", "#!/bin/sh\n");
    ::chmod(fake.path("bbs/zavi").c_str(), 0700);
    fake.env["PATH"] = fake.path("bbs");
    fake.writeFile("bbs/ZAVI.CFG", loaded);
    if (plan.failingByte) {
        fake.readPlans["ZAVI.CFG"] = ReadPlan{.failingByte = plan.failingByte};
    }
    fake.keys = acceptingKeys();

    const int exitCode = runSetup(fake);
    if (exitCode == 255) {
        // The double fails every read that asks for the byte, even past the end.
        FUZZ_CHECK(plan.failingByte.has_value(), "exit 255 without a failing read");
        FUZZ_CHECK(fake.readFile("bbs/ZAVI.CFG") == loaded, "ZAVI.CFG changed");
        FUZZ_CHECK(fake.stdoutBytes.find("written...") == std::string::npos,
                   shown(fake.stdoutBytes));
        // The failed read is told with the system's reason, never a guess.
        FUZZ_CHECK(
            fake.stdoutBytes.find("Cannot read ") != std::string::npos &&
                fake.stdoutBytes.ends_with("\r\nInput/output error.\r\n\0337\033[r\0338\033[0m"),
            shown(fake.stdoutBytes));
        return 0;
    }
    FUZZ_CHECK(exitCode == 0, "exit " + std::to_string(exitCode) + ": " + shown(fake.stdoutBytes));
    FUZZ_CHECK(fake.stdoutBytes.find("New ZAVI.CFG written...") != std::string::npos,
               shown(fake.stdoutBytes));
    checkWrittenBack(fake, loaded);
    return 0;
}
