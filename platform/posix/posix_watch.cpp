// Directory watches on Linux: inotify for the changes, a signalfd for the
// requests to end.
//
// From the first watch on, SIGTERM and SIGINT stay blocked, so that they
// arrive as readable data on one signalfd of the process rather than end it
// wherever it is: one that comes while the program writes its files waits
// for the next wait of a watch, which reports it. They stay blocked when a
// watch goes, so that a program that makes a new watch in place of a lost
// one never meets a moment in which a signal would end it half-way.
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

#include "platform/directory_watch.h"
#include "platform/posix/posix_io.h"

namespace zavi {

namespace {

// What counts as a change of an entry, and what ends the watch of its
// directory (the last two of kLostEvents come unasked).
constexpr std::uint32_t kEntryEvents =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kLostEvents = kSelfEvents | IN_UNMOUNT | IN_IGNORED;

std::int64_t monotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The signalfd of SIGTERM and SIGINT, made, with both blocked, on the first
// call; -1 when it cannot be made.
int endSignalDescriptor() {
    static const int descriptor = [] {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        if (::sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) {
            return -1;
        }
        return ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    }();
    return descriptor;
}

// A file that is created (by an open that makes it) or written to stays open
// for writing until its writer closes it, which inotify reports on its own.
// A directory made in a watched one is never written so.
ChangeKind kindOf(std::uint32_t mask) {
    if (mask & IN_CLOSE_WRITE) {
        return ChangeKind::kClosedAfterWriting;
    }
    if ((mask & (IN_CREATE | IN_MODIFY)) && !(mask & IN_ISDIR)) {
        return ChangeKind::kWriting;
    }
    return ChangeKind::kChanged;
}

class PosixDirectoryWatch final : public DirectoryWatch {
  public:
    PosixDirectoryWatch(int inotifyFd, std::multimap<int, std::size_t> directories)
        : inotifyFd_(inotifyFd), directories_(std::move(directories)) {}
    ~PosixDirectoryWatch() override { ::close(inotifyFd_); }

    WatchReport waitForChange(int milliseconds) override { return collect(milliseconds, true); }
    WatchReport gatherFor(int milliseconds) override { return collect(milliseconds, false); }
    std::int64_t steadyMilliseconds() override { return monotonicMilliseconds(); }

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
            std::array<pollfd, 2> waiting{
                {{endSignalDescriptor(), POLLIN, 0}, {inotifyFd_, POLLIN, 0}}};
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

    static void takeSignal(WatchReport& report) {
        signalfd_siginfo info{};
        if (::read(endSignalDescriptor(), &info, sizeof info) ==
            static_cast<ssize_t>(sizeof info)) {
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
                for (const auto& entry : directories_) {
                    report.changes.push_back({entry.second, std::string()});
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
            const ChangeKind kind = kindOf(event->mask);
            const auto [first, last] = directories_.equal_range(event->wd);
            for (auto it = first; it != last; ++it) {
                report.changes.push_back({it->second, std::string(event->name), kind});
            }
        }
    }

    int inotifyFd_;
    std::multimap<int, std::size_t> directories_;  // watch descriptor to directory index
};

class PosixDirectoryWatcher final : public DirectoryWatcher {
  public:
    std::unique_ptr<DirectoryWatch> watchDirectories(
        const std::vector<std::string>& directories) override;
};

std::unique_ptr<DirectoryWatch> PosixDirectoryWatcher::watchDirectories(
    const std::vector<std::string>& directories) {
    if (endSignalDescriptor() < 0) {
        return nullptr;
    }
    const int inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotifyFd < 0) {
        return nullptr;
    }
    std::multimap<int, std::size_t> watched;
    for (std::size_t index = 0; index < directories.size(); ++index) {
        const std::string& directory = directories[index];
        const int descriptor = posix::namesAFile(directory)
                                   ? ::inotify_add_watch(inotifyFd, directory.c_str(),
                                                         kEntryEvents | kSelfEvents | IN_ONLYDIR)
                                   : -1;
        if (descriptor < 0) {
            ::close(inotifyFd);
            return nullptr;
        }
        watched.emplace(descriptor, index);
    }
    return std::make_unique<PosixDirectoryWatch>(inotifyFd, std::move(watched));
}

}  // namespace

std::unique_ptr<DirectoryWatcher> systemDirectoryWatcher() {
    return std::make_unique<PosixDirectoryWatcher>();
}

}  // namespace zavi
