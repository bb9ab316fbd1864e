// Files found the way DOS found them: a path names a file whatever the letter
// case of its parts, as DOS emulators find DOS files on Linux.
//
// Each call first tries the path exactly as given, which is what nearly every
// call needs and costs nothing extra; an open for reading then tries the file
// name in upper case, the way DOS wrote it (ZAVI.CFG beside a program named
// zavi). Only when that fails are the directories on the way looked through
// for another letter case, through the platform seam (so that a test double
// sees, counts and fails the listings).
// Paths are host paths (platform/host_path.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// The path with each part that exists under another letter case written as
// it exists (the exact name wins; among other matches the first in byte
// order), the other parts as given, "." parts left out; nothing when no part
// needed another letter case.
std::optional<std::string> matchLetterCase(Platform& platform, std::string_view path);

// Each call below fails with the reason the platform gave for the file it
// found under another letter case, or else for the path as given.

// An existing regular file opened for reading, as Platform::openRead.
Opened<InputFile> openForReading(Platform& platform, std::string_view path,
                                 LockCheck lock = LockCheck::kIgnore);

// The file emptied for writing; created under the name as given (in the
// directories as found) when it does not exist.
Opened<OutputFile> createForWriting(Platform& platform, std::string_view path);

// The file opened for appending; created as createForWriting does when it does
// not exist.
Opened<OutputFile> openForAppending(Platform& platform, std::string_view path);

// Removes the file.
SystemStatus removeFile(Platform& platform, std::string_view path);

// Renames `from` over `to` (an existing `to` under another letter case is the
// one replaced).
SystemStatus renameFile(Platform& platform, std::string_view from, std::string_view to);

// True when the path names a regular file that may be executed.
bool isExecutable(Platform& platform, std::string_view path);

}  // namespace zavi
