/*
 * Forks a child that tries the lock and reports one byte, L or F, through the ready pipe; the
 * constructor blocks on that byte. The child then waits on the release pipe, which carries no
 * data: closing its write end wakes the child, and its exit drops the lock.
 */
#include "support/lock_holder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace zavi::testing {

LockHolder::LockHolder(const std::filesystem::path& file,
                       std::optional<std::chrono::milliseconds> hold) {
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(file.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file
        // F_SETLK does not wait: a conflicting lock gives F at once.
        const char locked = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'L' : 'F';
        (void)!::write(ready[1], &locked, 1);
        // Until the other end closes, or the time is up.
        pollfd waiting{release[0], POLLIN, 0};
        // Both a hang-up and a timeout (0) end the loop; -1 waits without limit.
        while (::poll(&waiting, 1, hold ? static_cast<int>(hold->count()) : -1) < 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char answer = 0;
    const bool answered = pid_ > 0 && ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    if (!answered || answer != 'L') {
        // No destructor runs after a throwing constructor, so the pipe end and child are cleaned
        // up here.
        this->release();
        throw std::runtime_error("the lock holder could not lock " + file.string());
    }
}

void LockHolder::release() {
    // Close before waiting, or a holder without a time limit would never exit. The resets make a
    // second call harmless.
    if (release_ >= 0) {
        ::close(release_);
        release_ = -1;
    }
    if (pid_ > 0) {
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

}  // namespace zavi::testing
