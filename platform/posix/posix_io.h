// Small pieces of POSIX I/O that the platform's files, its console, its
// watches and its whole-file replacement share; each retries what a signal
// interrupts.
// Only the POSIX implementation files include this.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string_view>

#include "platform/platform.h"

namespace zavi::posix {

// The system's reason `code` (an errno value) in its words.
SystemError systemError(int code);
// The reason errno holds now.
SystemError lastSystemError();

// A path with a NUL byte would reach the system only up to the NUL, which
// names another file than the path says; such a path names nothing.
bool namesAFile(std::string_view path);

// Writes all of `bytes` to `fd`; fails when the system took fewer.
SystemStatus writeAll(int fd, std::string_view bytes);

// fsync, retried when interrupted.
SystemStatus syncRetrying(int fd);

// The mode, owner and group of the file `info` describes.
FileAttributes attributesOf(const struct stat& info);

// Gives the open file `fd` the owner and group of `like` where this process
// may (both, else the group alone, else neither), then its mode. The mode
// comes last: a change of owner clears the setuid and setgid bits.
bool takeOverAttributes(int fd, const FileAttributes& like);

// The mode a file made with 0666 gets under the current umask.
mode_t usualNewFileMode();

}  // namespace zavi::posix
