// The host's record files in the work directory: the node status file
// SFWHOSON.DAT (6-byte records, one per node from node 1) and the user file
// SFUSERS.DAT (315-byte records addressed by a node's user index). Both are
// read as raw little-endian bytes while the host keeps writing them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "board/board_paths.h"
#include "board/progress.h"
#include "board/run_status.h"
#include "platform/byte_source.h"
#include "platform/platform.h"

namespace zavi {

inline constexpr int kStatusFileAttempts = 7;
inline constexpr int kStatusRetryMilliseconds = 500;
inline constexpr std::uint32_t kUserRecordSize = 315;

struct NodeStatusRecord {
    std::int16_t userIndex = -1;    // negative: no caller on the node
    std::uint8_t activityCode = 0;  // what the caller is doing
};

struct UserRecord {
    std::string name;  // at most 21 characters
    std::string city;  // at most 20 characters
    std::int16_t securityLevel = 0;
    std::int16_t callCount = 0;
};

// How the reads of a run wait for a record that another program holds locked
// (a host locks a record for the moment it writes it; with SHARE loaded, DOS
// then refuses a read of it). A read that such a lock refuses is tried again
// in the status file's open's steps: half a second later, after the step
// message "RETRYING FOR UNLOCK!", seven attempts in all. A record still
// locked after them reads as one that cannot be read (see below). The run
// then takes the host to hold its locks for good: later reads refused by a
// lock are tried once, so that such a host costs the run one wait rather
// than one for every node.
struct LockWait {
    Platform& platform;  // whose clock waits
    bool givenUp = false;
};

// SFWHOSON.DAT in the work directory, at its first record: up to 7 attempts
// half a second apart; a file another program holds so that it cannot be
// opened counts as a failed attempt. Fails with kStatusFileNotOpened.
Result<ByteSource> openStatusFile(const BoardPaths& paths, Platform& platform, Progress& progress);

// SFUSERS.DAT in the work directory, opened once. Fails with kUserFileNotOpened.
Result<std::unique_ptr<InputFile>> openUserFile(const BoardPaths& paths, Platform& platform);

// The next node status record of the status file; a record that is not there
// whole (a status file with fewer records than nodes), or that cannot be
// read, names no caller. A read refused by a lock waits as `wait` says.
NodeStatusRecord readNodeStatus(ByteSource& statusFile, Progress& progress, LockWait& wait);

// The user record with number `userIndex` (0 or more), as the host's file
// holds it at this moment: one read of its first 134 bytes at userIndex * 315.
// Fields that did not arrive (a record past the end of the file, cut short by
// it, or that cannot be read) stay empty or 0. A read refused by a lock waits
// as `wait` says.
UserRecord readUserRecord(InputFile& userFile, std::int16_t userIndex, Progress& progress,
                          LockWait& wait);

}  // namespace zavi
