// The host's node status records and user records, any bytes, read in
// pieces of any size, with reads that may fail anywhere.
//
// Invariants: node n gets the n-th 6-byte status record when it is there
// whole, else no caller; a failed read may turn a record into no caller,
// never into another node's record. A user record holds the name and city of
// its own record only (at most 21 and 20 characters of its own fields, no
// byte past what its length byte and the file allow) and its own level and
// number of calls, or zero where the file ends; a failed read gives the empty
// record, never another user's fields.
//
// Input: the number of nodes, three bytes of read plan for each file, two
// bytes for the length of the status file, two more user indices to look up,
// the status file, then the user file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/host_records.h"
#include "fuzz_support.h"
#include "generator/progress_screen.h"
#include "platform/byte_source.h"

namespace zavi::fuzzing {
namespace {

constexpr std::size_t kStatusRecordSize = 6;

std::int16_t littleEndian16(const std::string& bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8)));
}

// Record `index` of the user file as its bytes say, only from the bytes there.
UserRecord expectedUser(const std::string& users, std::int16_t index) {
    UserRecord user;
    const std::size_t start = static_cast<std::size_t>(index) * kUserRecordSize;
    if (start >= users.size()) {
        return user;
    }
    const std::string record = users.substr(start, 134);
    auto text = [&](std::size_t lengthAt, std::size_t limit) {
        if (record.size() <= lengthAt) {
            return std::string();
        }
        const std::size_t length = static_cast<unsigned char>(record[lengthAt]);
        const std::string field = record.substr(lengthAt + 1, 30);
        return cut(field, std::min(length, limit));
    };
    user.name = text(0, 21);
    user.city = text(31, 20);
    if (record.size() >= 116) {
        user.securityLevel = littleEndian16(record, 114);
    }
    if (record.size() >= 134) {
        user.callCount = littleEndian16(record, 132);
    }
    return user;
}

bool same(const UserRecord& a, const UserRecord& b) {
    return a.name == b.name && a.city == b.city && a.securityLevel == b.securityLevel &&
           a.callCount == b.callCount;
}

std::string described(const UserRecord& user) {
    return "\"" + shown(user.name) + "\" \"" + shown(user.city) + "\" " +
           std::to_string(user.securityLevel) + " " + std::to_string(user.callCount);
}

void checkUser(InputFile& userFile, ProgressScreen& progress, LockWait& wait,
               const std::string& users, const ReadPlan& plan, std::int16_t index) {
    const UserRecord user = readUserRecord(userFile, index, progress, wait);
    FUZZ_CHECK(user.name.size() <= 21 && user.city.size() <= 20, described(user));
    const UserRecord expected = expectedUser(users, index);
    FUZZ_CHECK(same(user, expected) || (canFail(plan, users.size()) && same(user, UserRecord{})),
               "user " + std::to_string(index) + ": " + described(user) + ", the file holds " +
                   described(expected));
}

}  // namespace
}  // namespace zavi::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zavi;
    using namespace zavi::fuzzing;
    FuzzInput input(data, size);
    const std::size_t nodes = 1 + input.byte() % 64;
    const ReadPlan statusPlan = readPlan(input);
    const ReadPlan userPlan = readPlan(input);
    const std::size_t statusSize = input.number16() % 512;
    const auto extraIndex = static_cast<std::int16_t>(input.number16() & 0x7FFF);
    const auto otherIndex = static_cast<std::int16_t>(input.number16() & 0x7FFF);
    const std::string status = input.take(statusSize);
    const std::string users = input.rest();

    testing::FakePlatform& host = memoryPlatform();
    ProgressScreen progress(host);
    ByteSource statusFile = byteSourceFor(memoryFile(status, statusPlan));
    std::unique_ptr<InputFile> userFile = memoryFile(users, userPlan);
    LockWait wait{host};

    for (std::size_t node = 0; node < nodes; ++node) {
        const NodeStatusRecord record = readNodeStatus(statusFile, progress, wait);
        const std::size_t start = node * kStatusRecordSize;
        const bool whole = start + kStatusRecordSize <= status.size();
        const std::int16_t index = whole ? littleEndian16(status, start) : -1;
        const auto activity = whole ? static_cast<std::uint8_t>(status[start + 2]) : 0;
        const bool asFile =
            record.userIndex == index && (index < 0 || record.activityCode == activity);
        FUZZ_CHECK(asFile || (canFail(statusPlan, status.size()) && record.userIndex < 0),
                   "node " + std::to_string(node + 1) + ": user " +
                       std::to_string(record.userIndex) + ", the file holds " +
                       std::to_string(index));
        if (record.userIndex >= 0) {
            checkUser(*userFile, progress, wait, users, userPlan, record.userIndex);
        }
    }
    checkUser(*userFile, progress, wait, users, userPlan, extraIndex);
    checkUser(*userFile, progress, wait, users, userPlan, otherIndex);
    return 0;
}
