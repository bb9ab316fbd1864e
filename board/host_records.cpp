#include "board/host_records.h"

#include <algorithm>
#include <array>

#include "platform/dos_files.h"

namespace zavi {

namespace {

constexpr std::size_t kStatusRecordSize = 6;

// The step messages of the reads: a record read, and a wait for one that
// another program holds.
constexpr std::string_view kReadingMessage = "Reading...";
constexpr std::string_view kRetryingMessage = "RETRYING FOR UNLOCK!";

// The part of a user record the generator reads.
constexpr std::size_t kUserRecordReadSize = 134;
constexpr std::size_t kNameLengthOffset = 0;
constexpr std::size_t kCityLengthOffset = 31;
constexpr std::size_t kTextFieldSize = 30;
constexpr std::size_t kSecurityLevelOffset = 114;
constexpr std::size_t kCallCountOffset = 132;
constexpr std::size_t kNameLimit = 21;
constexpr std::size_t kCityLimit = 20;

std::int16_t littleEndian16(const unsigned char* bytes) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

// A length byte and its 30-byte field, of which `available` bytes of the
// record arrived: the text holds at most `limit` characters and none that did
// not arrive.
std::string countedText(const std::array<unsigned char, kUserRecordReadSize>& record,
                        std::size_t available, std::size_t lengthOffset, std::size_t limit) {
    if (available <= lengthOffset) {
        return std::string();
    }
    std::size_t length = std::min<std::size_t>(record[lengthOffset], limit);
    std::size_t fieldStart = lengthOffset + 1;
    std::size_t arrived = std::min(available - fieldStart, kTextFieldSize);
    length = std::min(length, arrived);
    return std::string(reinterpret_cast<const char*>(record.data() + fieldStart), length);
}

// Reads `size` bytes at `offset` straight from the file, as it holds them
// now; a read refused by another program's lock waits as LockWait says. How
// many bytes arrived, or nothing when the read failed.
std::optional<std::size_t> readRecordAt(InputFile& file, std::uint64_t offset, void* out,
                                        std::size_t size, Progress& progress, LockWait& wait) {
    for (int attempt = 1;; ++attempt) {
        const SystemResult<std::size_t> got = readFullyAt(file, offset, out, size);
        if (got) {
            return *got;
        }
        if (got.error().code != kLockedByAnotherProgram || wait.givenUp) {
            return std::nullopt;
        }
        if (attempt == kStatusFileAttempts) {
            wait.givenUp = true;
            return std::nullopt;
        }
        wait.platform.sleepMilliseconds(kStatusRetryMilliseconds);
        progress.stepMessage(kRetryingMessage);
    }
}

}  // namespace

Result<ByteSource> openStatusFile(const BoardPaths& paths, Platform& platform, Progress& progress) {
    progress.stepMessage("Opening DAT files.");
    std::optional<SystemError> reason;
    for (int attempt = 0; attempt < kStatusFileAttempts; ++attempt) {
        Opened<InputFile> file =
            openForReading(platform, paths.statusFile.host, LockCheck::kFailIfWriteLocked);
        if (file) {
            return byteSourceFor(std::move(file));
        }
        reason = file.error();
        platform.sleepMilliseconds(kStatusRetryMilliseconds);
        progress.stepMessage(kRetryingMessage);
    }
    return Failure{kStatusFileNotOpened, paths.statusFile.dos, reason};
}

Result<std::unique_ptr<InputFile>> openUserFile(const BoardPaths& paths, Platform& platform) {
    Opened<InputFile> file = openForReading(platform, paths.userFile.host);
    if (!file) {
        return Failure{kUserFileNotOpened, paths.userFile.dos, file.error()};
    }
    return std::unique_ptr<InputFile>(std::move(file));
}

NodeStatusRecord readNodeStatus(ByteSource& statusFile, Progress& progress, LockWait& wait) {
    progress.stepMessage(kReadingMessage);
    std::array<unsigned char, kStatusRecordSize> bytes{};
    // A record that did not arrive whole (a status file with fewer records
    // than nodes) or could not be read names no caller. Either way the next
    // record is read from where it lies, so node n never shows another's.
    const std::uint64_t at = statusFile.position;
    std::optional<std::size_t> arrived = readBytes(statusFile, bytes.data(), bytes.size());
    if (!arrived && statusFile.file) {
        // The source reads ahead of this record, and what failed may be a
        // lock on a record after it: this record alone, read again.
        arrived = readRecordAt(*statusFile.file, at, bytes.data(), bytes.size(), progress, wait);
    }
    if (arrived != bytes.size()) {
        return NodeStatusRecord{};
    }
    NodeStatusRecord record;
    record.userIndex = littleEndian16(bytes.data());
    record.activityCode = bytes[2];
    return record;
}

UserRecord readUserRecord(InputFile& userFile, std::int16_t userIndex, Progress& progress,
                          LockWait& wait) {
    progress.stepMessage("Calculating file position.");
    UserRecord user;
    if (userIndex < 0) {
        return user;
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(userIndex) * kUserRecordSize;
    progress.stepMessage(kReadingMessage);
    // A record past the end of the file, or cut short by it, yields only the
    // fields that arrived; the others stay empty or 0. A record that cannot be
    // read yields none.
    std::array<unsigned char, kUserRecordReadSize> record{};
    const std::size_t available =
        readRecordAt(userFile, offset, record.data(), record.size(), progress, wait).value_or(0);
    user.name = countedText(record, available, kNameLengthOffset, kNameLimit);
    user.city = countedText(record, available, kCityLengthOffset, kCityLimit);
    if (available >= kSecurityLevelOffset + 2) {
        user.securityLevel = littleEndian16(record.data() + kSecurityLevelOffset);
    }
    if (available >= kCallCountOffset + 2) {
        user.callCount = littleEndian16(record.data() + kCallCountOffset);
    }
    return user;
}

}  // namespace zavi
