// The host's sharing, on a real DOS kernel with SHARE: the tests' stand-in
// host (STANDIN.EXE) holds SFWHOSON.DAT, SFUSERS.DAT or ZAVI.ERR as a host
// does - open for writing with a share mode, or with record locks - starts
// ZAVI.EXE as its door and lets go while the door waits. What the door
// writes is held to what the Linux zavi writes on the same board, found as
// the door finds it (a record it could not read as one of no caller, a file
// it could not open as missing). The stand-in also notes every open the
// door makes of those files and the share mode it asks for (40: read-only,
// denying nothing), and that it takes no lock of its own.
//
// The same cases run once on stock SHARE, whose faults change what the door
// sees: it refuses a reader beside a writer that denies writes, overlooks a
// lock that a read holds whole, and forgets a file's locks after refusing
// one read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/generator_tables.h"
#include "support/board_parts.h"
#include "support/freedos.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// When the host lets go of a file it holds for a while: as the door begins
// its third wait, when it has tried three times and said so twice.
constexpr const char* kWhile = "3";
constexpr const char* kForGood = "-1";

// Seven opens of the status file in all, each read-only and denying nothing.
constexpr const char* kSevenOpens = "opens SFWHOSON\\.DAT 7 modes 40 40 40 40 40 40 40";
// Three refused, then the fourth after the host let go.
constexpr const char* kOpenedAfterWaiting = "opens SFWHOSON\\.DAT 4 modes 40 40 40 40";
constexpr const char* kOpenedOnce = "opens SFWHOSON\\.DAT 1 modes 40";
constexpr const char* kUsersOpenedOnce = "opens SFUSERS\\.DAT 1 modes 40";
constexpr const char* kNoLockOfItsOwn = "lock-calls 0";

Board hostsBoard() {
    Board board;
    board.users = {person("Ann Example", "Springfield"), person("Bob Sample", "Rome", 99, 1234),
                   person("Carla Caller", "Lund", 20, 0)};
    board.nodes = {callerNode(0, 'D', "2400 \r\n"), callerNode(1, 'T', "14400 \r\n"),
                   emptyNode("Free for a caller"), callerNode(2, 'L', "9600 \r\n")};
    return board;
}

void removeFile(const fs::path& path) {
    fs::remove(path);
}

// Node 2's status record as one of no caller: what the door makes of a
// record it could not read.
void node2WithoutCaller(const fs::path& folder) {
    const fs::path status = folder / "WORK/SFWHOSON.DAT";
    std::string bytes = readFileBytes(status).value_or("");
    bytes.replace(6, 2, "\xFF\xFF");
    writeFileBytes(status, bytes);
}

// Another node's entry in the shared log, as a copy of the door on that
// node writes it.
const std::string kOthersEntry =
    std::string(79, '\xC4') + "\r\n" +
    "Sat Jan 03 10:00:00 2027 \xFE ZAVI !FATAL! ERROR occurred on Node2!\r\n" +
    "Error 06 = Could not open the C:\\OTHER\\SFUSERS.DAT file.\r\n";

std::vector<BoardCase> hostCases(Share share) {
    const bool stock = share == Share::kStock;
    const std::vector<std::string> workLog = {"WORK/ZAVI.ERR"};
    std::vector<BoardCase> cases;

    // A host writing its files denies others the right to write, not to read.
    BoardCase writing{"the host has both files open for writing, denying writes", hostsBoard()};
    writing.host = {std::string("OPEN ..\\WORK\\SFWHOSON.DAT DENYWRITE ") + kForGood,
                    std::string("OPEN ..\\WORK\\SFUSERS.DAT DENYWRITE ") + kForGood};
    writing.reported = {kOpenedOnce, kUsersOpenedOnce, kNoLockOfItsOwn};
    if (stock) {
        // Stock SHARE refuses a reader that comes after such a writer.
        writing.exitCode = 255;
        writing.written = workLog;
        writing.asTheDoorFindsIt = [](const fs::path& f) { removeFile(f / "WORK/SFWHOSON.DAT"); };
        writing.reported = {kSevenOpens, kNoLockOfItsOwn};
    }
    cases.push_back(writing);

    BoardCase locked{"the host locks every record, and lets go after a while", hostsBoard()};
    locked.host = {std::string("LOCK ..\\WORK\\SFWHOSON.DAT 0 24 ") + kWhile,
                   std::string("LOCK ..\\WORK\\SFUSERS.DAT 0 945 ") + kWhile};
    locked.reported = {kOpenedOnce, kUsersOpenedOnce, "released 1 at wait 3", kNoLockOfItsOwn};
    locked.retryShownWhenLetGo = true;
    if (stock) {
        // Stock SHARE stops guarding the door's file after refusing it
        // once: the next read gets in at once, and the door is done before
        // the host lets go.
        locked.reported = {kOpenedOnce, kUsersOpenedOnce, "released 1 never", kNoLockOfItsOwn};
        locked.retryShownWhenLetGo = false;
    }
    cases.push_back(locked);

    BoardCase lockedForGood{"the host keeps node 2's record locked", hostsBoard()};
    lockedForGood.host = {std::string("LOCK ..\\WORK\\SFWHOSON.DAT 6 6 ") + kForGood};
    lockedForGood.reported = {kOpenedOnce, "released 1 never", kNoLockOfItsOwn};
    if (!stock) {
        // Seven attempts, then the node shows no caller; the others their own.
        lockedForGood.asTheDoorFindsIt = node2WithoutCaller;
    }
    // Stock SHARE lets a read that holds the locked record whole through.
    cases.push_back(lockedForGood);

    for (const char* share : {"DENYALL", "DENYREAD"}) {
        BoardCase held{
            std::string("the host holds the status file ") + share + ", and lets go after a while",
            hostsBoard()};
        held.host = {std::string("OPEN ..\\WORK\\SFWHOSON.DAT ") + share + " " + kWhile};
        held.reported = {kOpenedAfterWaiting, "released 1 at wait 3", kNoLockOfItsOwn};
        held.retryShownWhenLetGo = true;
        cases.push_back(held);
    }

    BoardCase heldForGood{"05: the host holds the status file for good", hostsBoard(), 255,
                          workLog};
    heldForGood.host = {std::string("OPEN ..\\WORK\\SFWHOSON.DAT DENYALL ") + kForGood};
    heldForGood.asTheDoorFindsIt = [](const fs::path& f) { removeFile(f / "WORK/SFWHOSON.DAT"); };
    heldForGood.reported = {kSevenOpens, kNoLockOfItsOwn};
    cases.push_back(heldForGood);

    BoardCase usersHeld{"06: the host holds the user file: opened once, not retried", hostsBoard(),
                        255, workLog};
    usersHeld.host = {std::string("OPEN ..\\WORK\\SFUSERS.DAT DENYALL ") + kForGood,
                      "COUNT SFWHOSON.DAT"};
    usersHeld.asTheDoorFindsIt = [](const fs::path& f) { removeFile(f / "WORK/SFUSERS.DAT"); };
    usersHeld.reported = {kOpenedOnce, kUsersOpenedOnce, kNoLockOfItsOwn};
    cases.push_back(usersHeld);

    BoardCase twoEntries{"another node's entry reaches ZAVI.ERR while the door has it open",
                         hostsBoard(), 255, workLog,
                         [](const fs::path& f) { removeFile(f / "WORK/SFUSERS.DAT"); }};
    twoEntries.host = {"COUNT ZAVI.ERR"};
    twoEntries.othersLogEntry = kOthersEntry;
    twoEntries.reported = {"appended 1 at wait 1", kNoLockOfItsOwn};
    cases.push_back(twoEntries);
    return cases;
}

class SharingFreeDosTest : public ::testing::TestWithParam<Share> {
  protected:
    void SetUp() override {
        if (const std::string why = freeDosTestsUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
    }
};

TEST_P(SharingFreeDosTest, TheDoorReadsBesideTheHostAndWaitsForWhatItHolds) {
    expectWhatTheLinuxGeneratorWrites({"HostsFiles", hostCases(GetParam())},
                                      freeDosMachine(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Share, SharingFreeDosTest,
                         ::testing::Values(Share::kMended, Share::kStock),
                         [](const ::testing::TestParamInfo<Share>& info) {
                             return std::string(info.param == Share::kStock ? "Stock" : "Mended");
                         });

}  // namespace
}  // namespace zavi::testing
