// Directory watches on Linux: inotify for the changes, a signalfd for the
// requests to end.
//
// SIGTERM and SIGINT are blocked while a watch lives, so that they arrive as
// readable data on the signalfd rather than end the process wherever it is:
// one that comes while the program writes its files waits until the next
// wait of the watch, which reports it. The signal mask is given back as it
// was when the watch goes.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <map>

#include "platform/posix_platform.h"

namespace zavi {

namespace {

// What counts as a change of an entry, and what ends the watch of its
// directory.
constexpr std::uint32_t kEntryEvents =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
// The last two come unasked.
constexpr std::uint32_t kLostEvents = kSelfEvents | IN_UNMOUNT | IN_IGNORED;

std::int64_t monotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

sigset_t endSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

class PosixDirectoryWatch final : public DirectoryWatch {
  public:
    PosixDirectoryWatch(int inotifyFd, int signalFd, sigset_t previousMask,
                        std::multimap<int, std::size_t> directories)
        : inotifyFd_(inotifyFd),
          signalFd_(signalFd),
          previousMask_(previousMask),
          directories_(std::move(directories)) {}

    ~PosixDirectoryWatch() override {
        ::close(inotifyFd_);
        ::close(signalFd_);
        ::sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    }

    WatchReport waitForChange(int milliseconds) override { return collect(milliseconds, true); }
    WatchReport gatherFor(int milliseconds) override { return collect(milliseconds, false); }

  private:
    // Collects until the time is up (never, for a negative time), a request
    // to end comes or the watch is lost, or, with `untilFirstChange`, once
    // something changed.
    WatchReport collect(int milliseconds, bool untilFirstChange) {
        const std::int64_t deadline = monotonicMilliseconds() + milliseconds;
        WatchReport report;
        while (!report.endRequested && !report.lost &&
               !(untilFirstChange && !report.changes.empty())) {
            int timeout = -1;
            if (milliseconds >= 0) {
                const std::int64_t left = deadline - monotonicMilliseconds();
                if (left <= 0) {
                    break;
                }
                timeout = static_cast<int>(left);
            }
            std::array<pollfd, 2> waiting{{{signalFd_, POLLIN, 0}, {inotifyFd_, POLLIN, 0}}};
            const int ready = ::poll(waiting.data(), waiting.size(), timeout);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready < 0) {
                report.lost = true;
                break;
            }
            if (waiting[0].revents & POLLIN) {
                takeSignal(report);
            }
            if (waiting[1].revents & POLLIN) {
                takeEvents(report);
            } else if (waiting[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                report.lost = true;
            }
        }
        return report;
    }

    void takeSignal(WatchReport& report) {
        signalfd_siginfo info{};
        if (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            report.endRequested = true;
        }
    }

    void takeEvents(WatchReport& report) {
        alignas(inotify_event) std::array<char, 16384> buffer;
        const ssize_t got = ::read(inotifyFd_, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno != EINTR && errno != EAGAIN) {
                report.lost = true;
            }
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Too many changes to tell apart: anything may have changed.
                for (const auto& [descriptor, index] : directories_) {
                    report.changes.push_back({index, std::string()});
                }
                continue;
            }
            if (event->mask & kLostEvents) {
                report.lost = true;
                continue;
            }
            if (event->len == 0) {
                continue;
            }
            const auto [first, last] = directories_.equal_range(event->wd);
            for (auto it = first; it != last; ++it) {
                report.changes.push_back({it->second, std::string(event->name)});
            }
        }
    }

    int inotifyFd_;
    int signalFd_;
    sigset_t previousMask_;
    std::multimap<int, std::size_t> directories_;  // watch descriptor to directory index
};

}  // namespace

std::unique_ptr<DirectoryWatch> PosixPlatform::watchDirectories(
    const std::vector<std::string>& directories) {
    const sigset_t signals = endSignals();
    sigset_t previousMask;
    if (::sigprocmask(SIG_BLOCK, &signals, &previousMask) != 0) {
        return nullptr;
    }
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    const int inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    std::multimap<int, std::size_t> watched;
    bool allWatched = signalFd >= 0 && inotifyFd >= 0;
    for (std::size_t index = 0; allWatched && index < directories.size(); ++index) {
        const std::string& directory = directories[index];
        const int descriptor = directory.empty() || directory.find('\0') != std::string::npos
                                   ? -1
                                   : ::inotify_add_watch(inotifyFd, directory.c_str(),
                                                         kEntryEvents | kSelfEvents | IN_ONLYDIR);
        allWatched = descriptor >= 0;
        watched.emplace(descriptor, index);
    }
    if (!allWatched) {
        if (signalFd >= 0) {
            ::close(signalFd);
        }
        if (inotifyFd >= 0) {
            ::close(inotifyFd);
        }
        ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
        return nullptr;
    }
    return std::make_unique<PosixDirectoryWatch>(inotifyFd, signalFd, previousMask,
                                                 std::move(watched));
}

}  // namespace zavi
