// A connection-speed file ZAVI<n>.DAT, any bytes, read in pieces of any
// size, with a read that may fail anywhere; sometimes missing.
//
// Invariants: the speed text is the file's first line as the configuration's
// line rules read it (a single blank for an empty line or file), cut to 7
// characters, with no LF in it; a file that cannot be opened or read gives
// the empty text and says so on standard output, naming the file as the
// system names it; a read error is never taken for the end of the file.
//
// Input: three bytes of read plan, the node number, a byte whose low bit
// leaves the file missing, then the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/board_paths.h"
#include "board/speed_file.h"
#include "common/config.h"
#include "fuzz_support.h"
#include "generator/progress_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zavi;
    using namespace zavi::fuzzing;
    FuzzInput input(data, size);
    testing::FakePlatform& host = memoryPlatform();
    const ReadPlan plan = readPlan(input);
    const int node = 1 + input.byte();
    const bool missing = (input.byte() & 1) != 0;
    const std::string file = input.rest();
    const std::string name = "ZAVI" + std::to_string(node) + ".DAT";
    if (!missing) {
        host.memoryFiles["work/" + name] = file;
        host.readPlans[name] = plan;
    }

    ProgressScreen progress(host);
    Configuration config;
    config.workDirectory = "work";
    const std::string speed = readSpeedText(boardPaths(host, config), node, host, progress);

    if (missing) {
        FUZZ_CHECK(speed.empty(), shown(speed));
        FUZZ_CHECK(
            host.stdoutBytes.find("Cannot open work/" + name + " file.") != std::string::npos,
            shown(host.stdoutBytes));
        return 0;
    }
    if (speed.empty()) {
        FUZZ_CHECK(canFail(plan, file.size()), "empty speed text without a failing read");
        FUZZ_CHECK(
            host.stdoutBytes.find("Cannot read work/" + name + " file.") != std::string::npos,
            shown(host.stdoutBytes));
        return 0;
    }
    const std::vector<std::string> lines = expectedLines(file, kGeneratorConfigRules);
    const std::string first = lineOrMissing(lines, 0, kGeneratorConfigRules);
    FUZZ_CHECK(speed == cut(first, 7), shown(speed) + " / " + shown(first));
    FUZZ_CHECK(speed.find('\n') == std::string::npos, shown(speed));
    FUZZ_CHECK(host.stdoutBytes.empty(), shown(host.stdoutBytes));
    return 0;
}
