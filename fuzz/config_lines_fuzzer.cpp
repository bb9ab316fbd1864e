// ZAVI.CFG as the generator reads it: the line reader, the fixed part and the
// node pairs, over any bytes, read in pieces of any size, with a read that
// may fail anywhere.
//
// Invariants: every line the reader delivers is the file's own line at that
// place, as the format's rules give it (no LF in it, at most 49 characters,
// nothing from a neighbouring line); a line after the last is a single blank;
// every field of the fixed part and every pair is its line cut to its limit;
// a failed read is reported, never taken for the end of the file, and every
// request after it reports it too; without a failing read none is reported.
//
// Input: three bytes of read plan, one byte for the number of pairs to read,
// then the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/config.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "fuzz_support.h"

namespace zavi::fuzzing {
namespace {

void checkLines(const std::string& file, const ReadPlan& plan) {
    const std::vector<std::string> expected = expectedLines(file, kGeneratorConfigRules);
    LineReader reader = lineReaderFor(memoryFile(file, plan), kConfigLines);
    bool failed = false;
    for (std::size_t i = 0; i < expected.size() + 3; ++i) {
        const Line line = readLine(reader);
        if (failed) {
            FUZZ_CHECK(line.status == LineStatus::kReadError && line.text.empty(),
                       "line " + std::to_string(i + 1) + " after a failed read");
            continue;
        }
        if (line.status == LineStatus::kReadError) {
            FUZZ_CHECK(canFail(plan, file.size()), "read error without a failing read");
            FUZZ_CHECK(line.text.empty(), shown(line.text));
            failed = true;
            continue;
        }
        FUZZ_CHECK(line.text.find('\n') == std::string::npos, shown(line.text));
        FUZZ_CHECK(line.text.size() <= kConfigLineLimit, shown(line.text));
        if (i < expected.size()) {
            FUZZ_CHECK(line.status == LineStatus::kLine && line.text == expected[i],
                       "line " + std::to_string(i + 1) + ": got \"" + shown(line.text) +
                           "\", the file holds \"" + shown(expected[i]) + "\"");
        } else {
            FUZZ_CHECK(line.status == LineStatus::kEnded && line.text == " ",
                       "after the last line: \"" + shown(line.text) + "\"");
        }
    }
}

void checkFields(const std::string& file, const ReadPlan& plan, std::size_t pairs) {
    const std::vector<std::string> expected = expectedLines(file, kGeneratorConfigRules);
    auto line = [&](std::size_t index) {
        return lineOrMissing(expected, index, kGeneratorConfigRules);
    };
    LineReader reader = lineReaderFor(memoryFile(file, plan), kConfigLines);
    const Configuration config = readFixedPart(reader);
    if (!reader.failed) {
        FUZZ_CHECK(config.workDirectory == line(0), shown(config.workDirectory));
        FUZZ_CHECK(config.displayDirectory == line(1), shown(config.displayDirectory));
        FUZZ_CHECK(config.nodeCountText == cut(line(2), kNodeCountTextLimit),
                   shown(config.nodeCountText));
        FUZZ_CHECK(config.flagsLine() == cut(line(3), kFlagsLineLimit), shown(config.flagsLine()));
        for (int area = 1; area <= kColourAreaCount; ++area) {
            FUZZ_CHECK(config.colours[area] ==
                           cut(line(3 + static_cast<std::size_t>(area)), kColourCodeLimit),
                       "colour " + std::to_string(area) + ": " + shown(config.colours[area]));
        }
    }
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const NodeTextLines lines = readNodeTextLines(reader);
        if (reader.failed) {
            FUZZ_CHECK(canFail(plan, file.size()), "read error without a failing read");
            break;
        }
        const std::size_t first = 13 + 2 * pair;
        FUZZ_CHECK(lines.noCallerText == cut(line(first), kNoCallerTextLimit),
                   "pair " + std::to_string(pair + 1) + ": " + shown(lines.noCallerText));
        FUZZ_CHECK(lines.privateLevel == cut(line(first + 1), kPrivateLevelLimit),
                   "pair " + std::to_string(pair + 1) + ": " + shown(lines.privateLevel));
    }
}

}  // namespace
}  // namespace zavi::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zavi::fuzzing;
    FuzzInput input(data, size);
    const ReadPlan plan = readPlan(input);
    const std::size_t pairs = input.byte() % 64;
    const std::string file = input.rest();
    checkLines(file, plan);
    checkFields(file, plan, pairs);
    return 0;
}
