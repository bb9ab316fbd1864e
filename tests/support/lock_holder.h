// A host that holds its file locked: another process takes an fcntl write
// lock on the whole file, as a host does while it updates it, and holds it
// until release(), the end of `hold`, or the holder's end, whichever comes
// first. The lock is taken before the constructor returns (it throws when it
// cannot be taken).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace zavi::testing {

class LockHolder {
  public:
    explicit LockHolder(const std::filesystem::path& file,
                        std::optional<std::chrono::milliseconds> hold = std::nullopt);
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Lets go of the lock; the holding process has ended when it returns.
    void release();

  private:
    pid_t pid_ = -1;
    int release_ = -1;  // the pipe whose closing tells the holder to let go
};

}  // namespace zavi::testing
