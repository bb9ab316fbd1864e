// The host's record files in the work directory: the node status file
// SFWHOSON.DAT (6-byte records, one per node from node 1) and the user file
// SFUSERS.DAT (315-byte records addressed by a node's user index). Both are
// read as raw little-endian bytes while the host keeps writing them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace zavi {

struct RunContext;
struct ProgressScreen;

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

// Opens SFWHOSON.DAT with up to 7 attempts half a second apart; a lock held by
// another program counts as a failed attempt. Sets kStatusFileNotOpened.
void openStatusFile(RunContext& run, Platform& platform, ProgressScreen& progress);

// Opens SFUSERS.DAT once. Sets kUserFileNotOpened.
void openUserFile(RunContext& run, Platform& platform);

// The next node status record of the status file; a record that is not there
// whole (a status file with fewer records than nodes), or that cannot be
// read, names no caller.
NodeStatusRecord readNodeStatus(RunContext& run, ProgressScreen& progress);

// The user record with number `userIndex` (0 or more): one read of its first
// 134 bytes at userIndex * 315. Fields that did not arrive (a record past the
// end of the file, cut short by it, or that cannot be read) stay empty or 0.
UserRecord readUserRecord(RunContext& run, ProgressScreen& progress, std::int16_t userIndex);

}  // namespace zavi
