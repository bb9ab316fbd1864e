// The host's drop file SFDOORS.DAT, any bytes, read in pieces of any size,
// with a read that may fail anywhere.
//
// Invariants: a failed read ends in the drop file's read error, never in
// values taken from a file cut short; otherwise the speed is line 5 cut to 7
// characters, the security level is line 11 (its first 5 characters) by the
// number rule, the suffix is E exactly when line 21 is "TRUE", and the node
// text is the first 4 characters of line 24; no text holds CR or LF; a node
// text that could lead out of a directory or reach a terminal as a control
// code (a "/", a "\", a byte below 0x20 or 0x7F), or a file without line 24,
// is refused with error 10 and kept nowhere; any other node text is taken, a
// plain node number of 1 to 4 digits among them.
//
// Input: three bytes of read plan, then the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"
#include "fuzz_support.h"
#include "generator/drop_file.h"
#include "generator/progress_screen.h"

namespace zavi::fuzzing {
namespace {

bool leadsOutOrControls(const std::string& text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

bool plainNumber(const std::string& text) {
    return !text.empty() && text.size() <= 4 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace
}  // namespace zavi::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zavi;
    using namespace zavi::fuzzing;
    FuzzInput input(data, size);
    testing::FakePlatform& host = memoryPlatform();
    const ReadPlan plan = readPlan(input);
    const std::string file = input.rest();
    host.memoryFiles = {{"SFDOORS.DAT", file}};
    host.readPlans = {{"SFDOORS.DAT", plan}};

    ProgressScreen progress(host);
    const Result<DropInfo> read = readDropFile(host, progress);

    const std::vector<std::string> lines = expectedLines(file, kDropFileRules);
    auto line = [&](std::size_t number) {
        return lineOrMissing(lines, number - 1, kDropFileRules);
    };
    if (!read && read.error().state == kDropFileNotRead) {
        FUZZ_CHECK(canFail(plan, file.size()), "read error without a failing read");
        return 0;
    }
    const std::string node = line(24);
    if (!read) {
        // A refusal keeps no value anywhere: the failure carries none.
        FUZZ_CHECK(read.error().state == kNodeTextUnusable,
                   "error state " + std::to_string(read.error().state));
        FUZZ_CHECK(!plainNumber(node), "node number refused: " + shown(node));
        FUZZ_CHECK(lines.size() < 24 || leadsOutOrControls(cut(node, 4)),
                   "safe node text refused: " + shown(node));
        return 0;
    }
    const DropInfo& drop = *read;
    FUZZ_CHECK(drop.speedText == cut(line(5), 7), shown(drop.speedText) + " / " + shown(line(5)));
    FUZZ_CHECK(drop.callerSecurityLevel == parseNumber(cut(line(11), 5)),
               std::to_string(drop.callerSecurityLevel) + " / " + shown(line(11)));
    FUZZ_CHECK(drop.speedSuffix == (line(21) == "TRUE" ? 'E' : ' '), shown(line(21)));
    for (const std::string* text : {&drop.speedText, &drop.nodeText}) {
        FUZZ_CHECK(text->find_first_of("\r\n") == std::string::npos, shown(*text));
    }
    FUZZ_CHECK(drop.nodeText == cut(node, 4), shown(drop.nodeText) + " / " + shown(node));
    FUZZ_CHECK(!leadsOutOrControls(drop.nodeText), shown(drop.nodeText));
    return 0;
}
