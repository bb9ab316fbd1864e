/*
 * Runs a program on a pseudo-terminal and plays the terminal for it. The constructor forks; from
 * then on pump is the one place that reads, adding the bytes to output_ and feeding them to
 * screen_. The waiting methods call pump in a loop, so the screen moves on only while a test
 * waits. Two separate flags record the end: closed_ when the terminal has no more to give, exited_
 * when the child has been reaped.
 */
#include "support/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/exec_arguments.h"

namespace zavi::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting for ever.
std::chrono::milliseconds remaining(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

// The test's own environment with the terminal defaults and the session's
// own entries laid over it.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    // The session's entries come last, so that its own TERM or LANG wins over these defaults.
    std::vector<std::string> changes = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    changes.insert(changes.end(), overrides.begin(), overrides.end());
    return environmentWith(changes);
}

// Writes everything to the terminal; waits while its input buffer is full.
void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The wait is cut at 50 ms and the write tried again, whatever poll reported.
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 50);
        } else {
            return;  // the program has closed its terminal; nobody reads
        }
    }
}

// In the forked session leader: starts the program in a process group of
// its own in the terminal's foreground, waits for it, and ends as it ended
// (128 + the signal that ended it). Only async-signal-safe calls after fork.
[[noreturn]] void waitForProgramInItsOwnGroup(char** argv, char** envp,
                                              const std::string& execFailure) {
    // The leader stays behind in its own group, so signals sent to the terminal's foreground reach
    // the program and not the process that waits for it.
    pid_t program = ::fork();
    if (program == 0) {
        // A background group may take the terminal's foreground only while
        // it ignores SIGTTOU.
        ::signal(SIGTTOU, SIG_IGN);
        ::setpgid(0, 0);
        ::tcsetpgrp(STDIN_FILENO, ::getpid());
        ::signal(SIGTTOU, SIG_DFL);
        ::execve(argv[0], argv, envp);
        [[maybe_unused]] ssize_t ignored =
            ::write(STDERR_FILENO, execFailure.data(), execFailure.size());
        ::_exit(127);
    }
    if (program < 0) {
        ::_exit(127);
    }
    int status = 0;
    // The leader passes the program's end on as its own exit code, so a program ended by SIGINT,
    // 2, shows as 130 to waitForExit.
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

TerminalSession::TerminalSession(const SessionOptions& options)
    : screen_(options.rows, options.columns) {
    if (options.argv.empty()) {
        throw std::invalid_argument("TerminalSession needs at least the program's path");
    }
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> arguments = options.argv;
    std::vector<std::string> environment = mergedEnvironment(options.environment);
    // The pointers lead into the two vectors of strings above, which must stay unchanged until
    // exec.
    std::vector<char*> argv = execPointers(arguments);
    std::vector<char*> envp = execPointers(environment);
    std::string execFailure = "TerminalSession: cannot execute " + options.argv[0] + "\r\n";
    std::string chdirFailure =
        "TerminalSession: cannot change to directory " + options.workingDirectory + "\r\n";

    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    // The child becomes a session leader with the terminal as its standard input, output and
    // error. The size is set here, so the program finds it right from its first look.
    pid_t pid = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) {
        throw std::runtime_error(std::string("forkpty failed for ") + options.argv[0] + ": " +
                                 std::strerror(errno));
    }
    if (pid == 0) {
        unblockSignalsForExec();
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            [[maybe_unused]] ssize_t ignored =
                ::write(STDERR_FILENO, chdirFailure.data(), chdirFailure.size());
            ::_exit(127);
        }
        // This call does not return: with ownProcessGroup, pid_ is the waiting leader and the
        // program is its child.
        if (options.ownProcessGroup) {
            waitForProgramInItsOwnGroup(argv.data(), envp.data(), execFailure);
        }
        ::execve(argv[0], argv.data(), envp.data());
        [[maybe_unused]] ssize_t ignored =
            ::write(STDERR_FILENO, execFailure.data(), execFailure.size());
        ::_exit(127);
    }
    // The master is made non-blocking next: pump reads until EAGAIN, and writeAll has to notice a
    // full buffer instead of hanging in write.
    pid_ = pid;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Replies of the emulated terminal go to the program as if typed. The handler keeps `this`, so
    // the session must stay where it was built.
    screen_.setReplyHandler([this](std::string_view bytes) { writeAll(master_, bytes); });
}

TerminalSession::~TerminalSession() {
    if (!exited_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // The blocking form leaves no zombie; after SIGKILL the wait is short.
        reap(true);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void TerminalSession::send(std::string_view bytes) {
    writeAll(master_, bytes);
}

// Waits up to `timeout` for output, then takes all that is there. True means that bytes arrived,
// so false covers a timeout, an interrupted poll and a closed terminal alike; callers tell them
// apart by closed_ and their own deadline.
bool TerminalSession::pump(std::chrono::milliseconds timeout) {
    if (closed_) {
        return false;
    }
    pollfd pfd{master_, POLLIN, 0};
    int ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return false;
    }
    bool got = false;
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count > 0) {
            // Each piece is fed as it was read, so a UTF-8 character or an escape sequence may be
            // split between two calls of feed.
            std::string_view bytes(buffer, static_cast<std::size_t>(count));
            output_.append(bytes);
            screen_.feed(bytes);
            got = true;
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN only means that the buffer is empty for now; the terminal stays open.
        if (count == 0 || (count < 0 && errno != EAGAIN)) {
            // EIO on Linux: every descriptor of the program's side is closed
            // and what it wrote has all been read.
            closed_ = true;
        }
        return got;
    }
}

// Collects the child's exit status at most once. Later calls return at once, since the process
// number may have been given to another process by then.
void TerminalSession::reap(bool block) {
    if (exited_ || pid_ <= 0) {
        return;
    }
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // With WNOHANG a result of 0 means that the child still runs, and exited_ stays false.
    if (done != pid_) {
        return;
    }
    exited_ = true;
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exitCode_ = 128 + WTERMSIG(status);
    }
}

bool TerminalSession::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // The screen is checked before closed_ and the deadline, so text in the program's last output
    // is still found, and so is text already shown when the timeout is 0.
    while (!screen_.contains(utf8)) {
        if (closed_ || Clock::now() >= deadline) {
            return false;
        }
        pump(remaining(deadline));
    }
    return true;
}

// First drains the terminal, then waits for the process, both under one deadline. Returns the exit
// code, or -1 when time runs out with the child not yet reaped.
int TerminalSession::waitForExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // Everything the program wrote is read before it is reaped: the terminal
    // reports its end (EIO) only once its buffer has been emptied.
    while (!closed_) {
        if (Clock::now() >= deadline) {
            return exited_ ? exitCode_ : -1;
        }
        // Short slices, so that reap gets its turn even when the program ends silently and another
        // process keeps the terminal open.
        pump(std::min(remaining(deadline), std::chrono::milliseconds(50)));
        if (!closed_ && !exited_) {
            reap(false);
        }
        if (exited_ && !closed_) {
            // Ended, but something it started still holds the terminal: take
            // what is there until the output stops.
            while (pump(std::chrono::milliseconds(200))) {
            }
            return exitCode_;
        }
    }
    // The terminal can close before the process is gone, as when a program closes its descriptors
    // and works on, so the end is polled for separately.
    while (!exited_) {
        reap(false);
        if (exited_) {
            break;
        }
        if (Clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exitCode_;
}

// Keeps reading for the whole duration, even through pauses in the output; only a closed terminal
// ends it early.
void TerminalSession::settle(std::chrono::milliseconds duration) {
    auto deadline = Clock::now() + duration;
    while (!closed_ && Clock::now() < deadline) {
        pump(remaining(deadline));
    }
}

// Waits for a condition that need not concern the screen, such as a file appearing. It pumps
// meanwhile, so that the program does not stall on a full terminal buffer, and it goes on checking
// after the terminal has closed.
bool TerminalSession::waitUntil(const std::function<bool()>& condition,
                                std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        // On a closed terminal pump would return at once; the sleep keeps the loop from spinning.
        if (closed_ || !pump(std::min(remaining(deadline), std::chrono::milliseconds(10)))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

// The master shares its modes with the program's side, so this shows what the program has set,
// such as echo off.
termios TerminalSession::modes() const {
    termios modes{};
    if (::tcgetattr(master_, &modes) != 0) {
        throw std::runtime_error(std::string("cannot read the terminal's modes: ") +
                                 std::strerror(errno));
    }
    return modes;
}

int TerminalSession::foregroundGroup() const {
    return ::tcgetpgrp(master_);
}

void TerminalSession::signalForeground(int signalNumber) const {
    const int group = foregroundGroup();
    // The negative number addresses the whole group. The check on `group` comes first because 0
    // would signal the test's own group, and a failed lookup, -1, would become process 1.
    if (group <= 0 || ::kill(-group, signalNumber) != 0) {
        throw std::runtime_error("cannot signal the terminal's foreground group: " +
                                 std::string(std::strerror(errno)));
    }
}

}  // namespace zavi::testing
