/*
 * Checks how the records of SFWHOSON.DAT and SFUSERS.DAT are opened and read while another program
 * may hold them locked. A test lays out a board in the fake platform's directory, opens one or
 * both files, and then reads status records one after another but user records by index. Time is
 * virtual: sleeps move it on and locks end at a set moment, so the tests can compare waits to the
 * millisecond without real delay. One LockWait serves the reads of both files, and once it has
 * given up on a record it stays that way until a test resets it.
 */
#include "board/host_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/progress.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/opened_board.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

BoardNode statusOf(std::int16_t userIndex, std::uint8_t activityCode) {
    BoardNode node;
    node.userIndex = userIndex;
    node.activityCode = activityCode;
    return node;
}

constexpr std::string_view kRetryMessage = "RETRYING FOR UNLOCK!";

// The step messages the reads show, each with the virtual time it came at.
class TimedMessages final : public Progress {
  public:
    explicit TimedMessages(const FakePlatform& platform) : platform_(platform) {}
    void stepMessage(std::string_view text) override {
        // The text is copied because a string_view may not outlive the call. The time is taken on
        // arrival, so a message shown after the first half-second wait is stamped 500, not 0.
        messages.push_back({std::string(text), platform_.virtualMilliseconds});
    }
    void clearStep() override {}
    void nodeMessage(int) override {}
    void consoleText(std::string_view) override {}

    struct Message {
        std::string text;
        long at;
    };
    std::vector<Message> messages;

  private:
    const FakePlatform& platform_;
};

// The virtual times at which the retry message was shown.
std::vector<long> retryMessageTimes(const TimedMessages& progress) {
    std::vector<long> times;
    for (const TimedMessages::Message& message : progress.messages) {
        if (message.text == kRetryMessage) {
            times.push_back(message.at);
        }
    }
    return times;
}

// An input file that notes where it was read and how much was read.
class WatchedFile : public InputFile {
  public:
    explicit WatchedFile(std::unique_ptr<InputFile> inner) : inner_(std::move(inner)) {}
    SystemResult<std::size_t> readAt(std::uint64_t offset, void* buffer,
                                     std::size_t size) override {
        // The offset is noted before the read, so a failed read is listed too, while it adds
        // nothing to bytesRead.
        readOffsets.push_back(offset);
        SystemResult<std::size_t> arrived = inner_->readAt(offset, buffer, size);
        bytesRead += arrived.value_or(0);
        return arrived;
    }
    std::vector<std::uint64_t> readOffsets;
    std::size_t bytesRead = 0;

  private:
    std::unique_ptr<InputFile> inner_;
};

// Holds one fake platform with the files and the lock state of a single test; googletest builds a
// new fixture for each test, so a lock given up in one does not carry over to the next.
class HostRecordsTest : public ::testing::Test {
  protected:
    HostRecordsTest() : paths(boardPathsOf(fake, fake.path("work"))) {}

    // Takes the board by value, so the change made here does not reach the caller's copy, which
    // some tests go on using after the layout.
    void layOut(Board board) {
        board.hostDirectory = "";
        layOutBoard(board, fake.root());
    }

    // Opening again puts nextStatus() back at node 1, which the tests with several passes rely on.
    // ASSERT_TRUE leaves only this function when it fails; the calling test runs on with whatever
    // files it had.
    void openBoth() {
        Result<ByteSource> status = openStatusFile(paths, fake, progress);
        Result<std::unique_ptr<InputFile>> users = openUserFile(paths, fake);
        ASSERT_TRUE(status && users);
        statusFile = std::move(*status);
        userFile = std::move(*users);
    }

    // Each call moves on by one record, also when the record could not be read, so the following
    // call still gets the following node.
    NodeStatusRecord nextStatus() { return readNodeStatus(statusFile, progress, wait); }
    UserRecord userAt(std::int16_t index) {
        return readUserRecord(*userFile, index, progress, wait);
    }

    // Must stay declared before progress, paths and wait: members are initialised in the order of
    // declaration, and those three are built from it.
    FakePlatform fake;
    TimedMessages progress{fake};
    BoardPaths paths;
    ByteSource statusFile;
    std::unique_ptr<InputFile> userFile;
    LockWait wait{fake};
};

// The open gives up after seven attempts. Six failures still succeed on the seventh attempt, at
// 3000 ms; a seventh failure waits once more and ends at 3500 ms with kStatusFileNotOpened.
TEST_F(HostRecordsTest, StatusFileOpenIsTriedSevenTimesHalfASecondApart) {
    struct Case {
        int failures;
        int error;
        std::vector<long> messageTimes;
    };
    const Case cases[] = {
        {0, 0, {}},
        {3, 0, {500, 1000, 1500}},
        {6, 0, {500, 1000, 1500, 2000, 2500, 3000}},
        {7, kStatusFileNotOpened, {500, 1000, 1500, 2000, 2500, 3000, 3500}},
    };
    layOut(Board{});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + " failed opens");
        fake.failOpens["SFWHOSON.DAT"] = c.failures;
        // The expected message times count from zero, so the clock and the records of the previous
        // case have to be cleared before each open.
        fake.virtualMilliseconds = 0;
        fake.clearRecords();
        progress.messages.clear();

        const Result<ByteSource> opened = openStatusFile(paths, fake, progress);
        EXPECT_EQ(opened ? 0 : opened.error().state, c.error);
        // A successful open must also carry a file, and a failed one must not pass as opened.
        EXPECT_EQ(opened && opened->file != nullptr, c.error == 0);
        if (!opened) {
            EXPECT_EQ(opened.error().path, fake.path("work") + "\\SFWHOSON.DAT");
        }
        // Each failed attempt, the seventh too, waits 500 ms and then says so.
        EXPECT_EQ(fake.sleeps, std::vector<int>(c.messageTimes.size(), 500));
        EXPECT_EQ(retryMessageTimes(progress), c.messageTimes);
    }
}

TEST_F(HostRecordsTest, StatusFileLockedByTheHostIsWaitedFor) {
    layOut(Board{});
    fake.lockedUntil["SFWHOSON.DAT"] = 1800;  // free before the fifth attempt at 2000 ms
    EXPECT_TRUE(openStatusFile(paths, fake, progress));
    EXPECT_EQ(retryMessageTimes(progress), (std::vector<long>{500, 1000, 1500, 2000}));

    fake.virtualMilliseconds = 0;
    progress.messages.clear();
    fake.lockedUntil["SFWHOSON.DAT"] = 10000;  // longer than seven attempts last
    const Result<ByteSource> locked = openStatusFile(paths, fake, progress);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().state, kStatusFileNotOpened);
    // Seven failed attempts with a wait of 500 ms after each make 3500 ms, well short of the
    // lock's end at 10000.
    EXPECT_EQ(fake.virtualMilliseconds, 3500);
}

TEST_F(HostRecordsTest, UserFileIsOpenedOnceAndALockDoesNotKeepItShut) {
    layOut(Board{});
    // The lock outlasts any retry, yet the open succeeds at once: a lock on this file matters only
    // when a record is read.
    fake.lockedUntil["SFUSERS.DAT"] = 1000000;
    const Result<std::unique_ptr<InputFile>> opened = openUserFile(paths, fake);
    ASSERT_TRUE(opened);
    EXPECT_NE(*opened, nullptr);

    std::filesystem::remove(fake.root() / "work" / "SFUSERS.DAT");
    const Result<std::unique_ptr<InputFile>> missing = openUserFile(paths, fake);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().state, kUserFileNotOpened);
    EXPECT_EQ(missing.error().path, fake.path("work") + "\\SFUSERS.DAT");
    // Covers both opens above: the missing file is reported on the first attempt, without the
    // half-second retries that the status file gets.
    EXPECT_TRUE(fake.sleeps.empty());
}

TEST_F(HostRecordsTest, StatusRecordsFollowOneAnotherInNodeOrder) {
    Board board;
    // Index 0 is a real caller, and the two ends of the signed 16-bit range must arrive unchanged,
    // as must the codes 0x00 and 0xFF.
    board.nodes = {statusOf(0, 'T'), statusOf(-1, 'L'), statusOf(209, 0x00), statusOf(-32768, 'l'),
                   statusOf(32767, 0xFF)};
    layOut(board);
    openBoth();
    const NodeStatusRecord expected[] = {
        {0, 'T'}, {-1, 'L'}, {209, 0x00}, {-32768, 'l'}, {32767, 0xFF}};
    for (const NodeStatusRecord& record : expected) {
        NodeStatusRecord read = nextStatus();
        EXPECT_EQ(read.userIndex, record.userIndex);
        EXPECT_EQ(read.activityCode, record.activityCode);
    }
}

TEST_F(HostRecordsTest, NodesPastTheEndOfAShortStatusFileHaveNoCaller) {
    Board board;
    board.nodes = {statusOf(0, 'T'), statusOf(1, 'D'), statusOf(2, 'F')};
    board.statusRecordsWritten = 1;
    layOut(board);
    // Half a record more: the host was cut off while writing it.
    fake.writeFile("work/SFWHOSON.DAT", statusRecordBytes(board.nodes[0]) + "\x01\x00\x44");
    openBoth();
    EXPECT_EQ(nextStatus().userIndex, 0);
    // A record that does not arrive whole reads as a negative index, meaning no caller, and not as
    // an error or as the previous node's values.
    EXPECT_LT(nextStatus().userIndex, 0);
    EXPECT_LT(nextStatus().userIndex, 0);
}

// The host locks a record for the moment it writes it; with SHARE loaded
// DOS refuses a read of it then. Each node's read waits for its own record
// alone, in the open's half-second steps, at most seven attempts; once a
// record stayed locked through them, later locks are not waited for.
TEST_F(HostRecordsTest, ARecordTheHostHoldsLockedIsWaitedForInHalfSecondSteps) {
    constexpr long kForGood = 1000000;
    struct Case {
        const char* name;
        std::vector<LockedRange> locks;  // of SFWHOSON.DAT
        std::vector<std::int16_t> userIndexes;
        std::vector<std::size_t> waitsPerNode;
        bool ioError = false;  // the status file's reads fail for another reason
    };
    // A lock is given as offset, length and the time it ends, with 6 bytes to a status record, so
    // {6, 6, 1200} is node 2 until 1200 ms. Attempts at 0, 500 and 1000 fail and the one at 1500
    // succeeds, which makes three waits. A lock for good costs six waits, not seven: unlike the
    // open, a read does not wait after its last attempt.
    const Case cases[] = {
        {"no lock", {}, {0, 1, 2}, {0, 0, 0}},
        {"node 2's record for 1.2 s", {{6, 6, 1200}}, {0, 1, 2}, {0, 3, 0}},
        {"node 2's record for good", {{6, 6, kForGood}}, {0, -1, 2}, {0, 6, 0}},
        {"node 3's record for good: nodes 1 and 2 read at once",
         {{12, 6, kForGood}},
         {0, 1, -1},
         {0, 0, 6}},
        {"nodes 2 and 3 for good: the second lock is not waited for",
         {{6, 6, kForGood}, {12, 6, kForGood}},
         {0, -1, -1},
         {0, 6, 0}},
        {"the whole file for 0.7 s, as the host rewrites it", {{0, 18, 700}}, {0, 1, 2}, {2, 0, 0}},
        {"a read that fails for another reason", {}, {0, -1, 2}, {0, 0, 0}, true},
    };
    Board board;
    board.nodes = {statusOf(0, 'T'), statusOf(1, 'D'), statusOf(2, 'F')};
    layOut(board);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.lockedRanges["SFWHOSON.DAT"] = c.locks;
        if (c.ioError) {
            // Byte 6 is the first of node 2's record. Such a failure is not a lock, so the node
            // reads as having no caller without any wait, and node 3 is still read.
            fake.readPlans["SFWHOSON.DAT"] = ReadPlan{.failingByte = 6, .failures = -1};
        }
        fake.virtualMilliseconds = 0;
        fake.clearRecords();
        progress.messages.clear();
        // An earlier case may have given up on a record; left set, the flag would make this case's
        // locks go without a wait.
        wait.givenUp = false;
        openBoth();
        for (std::size_t node = 0; node < c.userIndexes.size(); ++node) {
            SCOPED_TRACE("node " + std::to_string(node + 1));
            // The list of sleeps grows over the whole case, so the waits of one node are the
            // difference across its read.
            const std::size_t before = fake.sleeps.size();
            EXPECT_EQ(nextStatus().userIndex, c.userIndexes[node]);
            EXPECT_EQ(fake.sleeps.size() - before, c.waitsPerNode[node]);
        }
        EXPECT_EQ(fake.sleeps, std::vector<int>(fake.sleeps.size(), 500));
        // Each wait is followed by the message, as the open's are.
        std::vector<long> afterEachWait;
        // Only the waits move the clock, so the i-th message is due at i times 500 ms, whichever
        // node it was for.
        for (std::size_t i = 1; i <= fake.sleeps.size(); ++i) {
            afterEachWait.push_back(static_cast<long>(i) * 500);
        }
        EXPECT_EQ(retryMessageTimes(progress), afterEachWait);
        fake.readPlans.clear();
    }
}

TEST_F(HostRecordsTest, AUserRecordTheHostHoldsLockedIsWaitedForToo) {
    Board board;
    board.users = {person("Ann Example", "Springfield"), person("Bob Sample", "Rome", 99, 1234),
                   person("Carla Caller", "Lund")};
    board.nodes = {statusOf(1, 'T')};
    layOut(board);
    // User records are 315 bytes long, so this locks index 1 until 900 ms: attempts at 0 and 500
    // fail and the one at 1000 succeeds, after two waits.
    fake.lockedRanges["SFUSERS.DAT"] = {{315, 315, 900}};
    openBoth();
    const UserRecord bob = userAt(1);
    EXPECT_EQ(bob.name, "Bob Sample");
    EXPECT_EQ(bob.securityLevel, 99);
    EXPECT_EQ(fake.sleeps, (std::vector<int>{500, 500}));
    EXPECT_EQ(retryMessageTimes(progress), (std::vector<long>{500, 1000}));

    // Locked for good: the fields stay empty after seven attempts, and the
    // next locked record of the run is tried once.
    fake.lockedRanges["SFUSERS.DAT"] = {{315, 315, 1000000}, {630, 315, 1000000}};
    fake.clearRecords();
    wait.givenUp = false;
    openBoth();
    const UserRecord held = userAt(1);
    EXPECT_EQ(held.name, "");
    EXPECT_EQ(held.callCount, 0);
    EXPECT_EQ(fake.sleeps.size(), 6u);
    // The count of sleeps stays at six: having given up on Bob's record, the run tries Carla's
    // locked one once and leaves it empty.
    EXPECT_EQ(userAt(2).name, "");
    EXPECT_EQ(fake.sleeps.size(), 6u);
    // Giving up ends the waiting, not the reading; a record that is not locked still arrives in
    // full.
    EXPECT_EQ(userAt(0).name, "Ann Example");
}

TEST_F(HostRecordsTest, UserRecordIsOneReadAtIndexTimes315) {
    Board board;
    for (int i = 0; i <= 209; ++i) {
        board.users.push_back(person("User " + std::to_string(i), "City " + std::to_string(i)));
    }
    board.users[209].securityLevel = 77;
    board.users[209].callCount = 1234;
    layOut(board);
    openBoth();
    auto watched = std::make_unique<WatchedFile>(std::move(userFile));
    // Taken before the pointer moves into userFile; the object itself stays where it is, so the
    // reference remains valid while the fixture owns it.
    WatchedFile& file = *watched;
    userFile = std::move(watched);

    UserRecord user = userAt(209);
    EXPECT_EQ(user.name, "User 209");
    EXPECT_EQ(user.city, "City 209");
    EXPECT_EQ(user.securityLevel, 77);
    EXPECT_EQ(user.callCount, 1234);
    // 209 * 315 is 65835, just past what 16 bits hold; a product cut to 16 bits would be 299 and
    // land inside the first record. The single entry proves that name, city and numbers come from
    // one read, which fetches 134 of the 315 bytes.
    EXPECT_EQ(file.readOffsets, std::vector<std::uint64_t>{65835});
    EXPECT_EQ(file.bytesRead, 134u);

    EXPECT_EQ(userAt(0).name, "User 0");
    EXPECT_EQ(file.readOffsets.back(), 0u);
}

TEST_F(HostRecordsTest, NameAndCityAreCutByTheirLengthBytesAndColumns) {
    const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    struct Case {
        std::optional<int> nameLength;
        std::optional<int> cityLength;
        std::string name;
        std::string city;
    };
    // The shorter of length byte and column wins, with 21 columns for the name and 20 for the
    // city. Length 5 gives "ABCDE" although more letters are stored behind it, and 255, more than
    // the field can hold, still gives 21 and 20.
    const Case cases[] = {
        {30, 25, thirty.substr(0, 21), thirty.substr(0, 20)},
        {5, 5, "ABCDE", "ABCDE"},
        {0, 0, "", ""},
        {255, 255, thirty.substr(0, 21), thirty.substr(0, 20)},
        {21, 20, thirty.substr(0, 21), thirty.substr(0, 20)},
    };
    Board board;
    for (const Case& c : cases) {
        board.users.push_back(BoardUser{thirty, thirty, c.nameLength, c.cityLength});
    }
    layOut(board);
    openBoth();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("lengths " + std::to_string(*cases[i].nameLength) + ", " +
                     std::to_string(*cases[i].cityLength));
        UserRecord user = userAt(static_cast<std::int16_t>(i));
        EXPECT_EQ(user.name, cases[i].name);
        EXPECT_EQ(user.city, cases[i].city);
    }
}

TEST_F(HostRecordsTest, EveryByteValueReachesTheFieldsAndNumbersAreSigned) {
    Board board;
    // The literal is split after \x1A because the C behind it would otherwise be read as another
    // hex digit, and the length of 8 is given because of the NUL inside.
    const std::string name(
        "A\rB\x1A"
        "C\n\0D",
        8);
    const std::string city("\x1A\r\xFF", 3);
    BoardUser user = person(name, city);
    user.securityLevel = -1;
    // These are the 16 bits of 40000 read as a signed number: 40000 - 65536 = -25536.
    user.callCount = -25536;
    board.users = {user};
    layOut(board);
    openBoth();
    UserRecord read = userAt(0);
    EXPECT_EQ(read.name, name);
    EXPECT_EQ(read.city, city);
    EXPECT_EQ(read.securityLevel, -1);
    EXPECT_EQ(read.callCount, -25536);
}

TEST_F(HostRecordsTest, MissingOrShortUserRecordShowsNothingOfAnotherCaller) {
    Board board;
    BoardUser first = person("Ann Example", "Rome");
    first.securityLevel = 50;
    first.callCount = 9;
    BoardUser cut = person("Bob Sample", "Springfield Falls");
    board.users = {first, cut};
    layOut(board);
    // The second record ends inside the city field: 1 + 30 + 1 + 10 bytes.
    std::string users = userRecordBytes(first) + userRecordBytes(cut).substr(0, 42);
    fake.writeFile("work/SFUSERS.DAT", users);
    openBoth();

    ASSERT_EQ(userAt(0).name, "Ann Example");
    UserRecord shortRecord = userAt(1);
    EXPECT_EQ(shortRecord.name, "Bob Sample");
    // The city is 17 letters long, but only ten of them are in the file; the text ends where the
    // data does, and the numbers behind it stay 0.
    EXPECT_EQ(shortRecord.city, "Springfiel");
    EXPECT_EQ(shortRecord.securityLevel, 0);
    EXPECT_EQ(shortRecord.callCount, 0);

    // Reading Ann's full record again just before the missing one means that a buffer or record
    // kept from the last read would show her name or numbers below.
    ASSERT_EQ(userAt(0).name, "Ann Example");
    // Index 200 starts at byte 63000, far behind the end of this file, so nothing arrives and
    // every field keeps its empty value.
    UserRecord missing = userAt(200);
    EXPECT_EQ(missing.name, "");
    EXPECT_EQ(missing.city, "");
    EXPECT_EQ(missing.securityLevel, 0);
    EXPECT_EQ(missing.callCount, 0);
}

}  // namespace
}  // namespace zavi::testing
