// The console side of PosixPlatform and what one interactive session needs
// from the system: standard output and input, the terminal's single-key mode
// and its restoration on every way out, stop and continue, the file that an
// end by a signal removes, and the lock of a directory.
//
// The signal handlers use only what is prepared beforehand in fixed storage
// and call only async-signal-safe functions. The main flow hands them a new
// text by clearing its length, copying the bytes and then setting the length,
// so a handler sees the old text, the new one or none, never half of one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_locale.h"
#include "platform/posix/posix_platform.h"
#include "platform/text_screen.h"

namespace zavi {

namespace {

// The signals that end the program; each one restores the terminal and
// removes the registered file first. SIGPIPE is among them for a standard
// output whose reader has gone (`zavicfg | head -c 1`).
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE};

struct SessionState {
    volatile sig_atomic_t keyMode = 0;  // the terminal is in single-key mode
    termios original{};                 // its modes before beginKeyInput
    termios keyModes{};                 // the single-key modes
    char sequence[256] = {};
    volatile sig_atomic_t sequenceLength = 0;
    char removed[4096] = {};  // NUL-terminated host path
    volatile sig_atomic_t removedSet = 0;
    // A handler that has taken the terminal up again after a stop writes a
    // byte here; the reads wait on it beside standard input.
    int continuedPipe[2] = {-1, -1};
    bool handlersInstalled = false;
};
SessionState gSession;

void fence() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void giveTerminalBack() {
    const int length = gSession.sequenceLength;
    if (length > 0) {
        [[maybe_unused]] ssize_t ignored =
            ::write(STDOUT_FILENO, gSession.sequence, static_cast<std::size_t>(length));
    }
    if (gSession.keyMode) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSession.original);
    }
}

void takeTerminalUpAgain() {
    if (gSession.keyMode) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gSession.keyModes);
    }
    if (gSession.continuedPipe[1] >= 0) {
        [[maybe_unused]] ssize_t ignored = ::write(gSession.continuedPipe[1], "c", 1);
    }
}

void setDisposition(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No handler runs inside another: an end while the terminal is given back
    // for a stop, or a SIGPIPE from the restoring write itself, waits.
    for (int blocked : kEndSignals) {
        sigaddset(&action.sa_mask, blocked);
    }
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaddset(&action.sa_mask, SIGCONT);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

void unblock(int signalNumber) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

extern "C" void endBySignal(int signalNumber) {
    giveTerminalBack();
    if (gSession.removedSet) {
        ::unlink(gSession.removed);
    }
    // The signal's own action ends the process, so that the parent sees how.
    setDisposition(signalNumber, SIG_DFL);
    ::raise(signalNumber);
    unblock(signalNumber);
}

extern "C" void stopBySignal(int) {
    const int savedErrno = errno;
    giveTerminalBack();
    setDisposition(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    // The process stops here until it is continued. In a process group that
    // no shell could continue, the system drops the stop and it goes on.
    unblock(SIGTSTP);
    setDisposition(SIGTSTP, stopBySignal);
    takeTerminalUpAgain();
    errno = savedErrno;
}

// Also after a stop that was not ours (SIGSTOP): the shell may have changed
// the modes and drawn over the screen meanwhile.
extern "C" void continueAfterStop(int) {
    const int savedErrno = errno;
    takeTerminalUpAgain();
    errno = savedErrno;
}

extern "C" void restoreAtExit() {
    giveTerminalBack();
    gSession.keyMode = 0;
    gSession.sequenceLength = 0;
}

bool ignoredAtStart(int signalNumber) {
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void installHandlers() {
    if (::pipe2(gSession.continuedPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gSession.continuedPipe[0] = gSession.continuedPipe[1] = -1;
    }
    for (int signalNumber : kEndSignals) {
        setDisposition(signalNumber, endBySignal);
    }
    // A parent that made the program immune to Ctrl-Z keeps it so.
    if (!ignoredAtStart(SIGTSTP)) {
        setDisposition(SIGTSTP, stopBySignal);
    }
    setDisposition(SIGCONT, continueAfterStop);
    std::atexit(restoreAtExit);
}

// Takes every byte the handlers wrote; true when there was one.
bool takeContinued() {
    bool continued = false;
    char bytes[16];
    while (gSession.continuedPipe[0] >= 0 &&
           ::read(gSession.continuedPipe[0], bytes, sizeof bytes) > 0) {
        continued = true;
    }
    return continued;
}

// One byte from standard input, waiting at most `milliseconds` (negative:
// without limit). poll is never restarted after a handler, so a continue
// after a stop always ends the wait.
int readStandardInput(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (;;) {
        int wait = -1;
        if (milliseconds >= 0) {
            const auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            wait = std::max(0, milliseconds - static_cast<int>(spent.count()));
        }
        pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {gSession.continuedPipe[0], POLLIN, 0}};
        const int count = ::poll(ready, 2, wait);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (takeContinued()) {
            return Platform::kContinued;
        }
        if (count == 0) {
            return Platform::kNoByteYet;
        }
        if (ready[0].revents == 0) {
            continue;
        }
        unsigned char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) {
            return byte;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        return -1;
    }
}

bool sameFile(int a, int b) {
    struct stat first {};
    struct stat second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

PosixPlatform::~PosixPlatform() {
    unlockDirectory();
}

// Asked once: what standard output is does not change while the program runs.
bool PosixPlatform::stdoutIsTerminal() {
    if (!stdoutIsTerminal_) {
        stdoutIsTerminal_ = ::isatty(STDOUT_FILENO) == 1;
    }
    return *stdoutIsTerminal_;
}

std::optional<TerminalSize> PosixPlatform::terminalSize() {
    winsize size{};
    if (!stdoutIsTerminal() || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
        size.ws_row == 0) {
        return std::nullopt;
    }
    return TerminalSize{size.ws_col, size.ws_row};
}

// Asked once: the locale does not change while the program runs. The
// character set ZAVI_CHARSET names goes before the locale's; "locale", or a
// name it does not know, leaves it to the locale.
const TerminalCharset& PosixPlatform::terminalCharset() {
    static const TerminalCharset charset = [this] {
        if (const std::optional<std::string> name = environment(kCharsetVariable)) {
            if (const auto chosen = chosenCharset(*name); chosen && *chosen) {
                return **chosen;
            }
        }
        return localeTerminalCharset();
    }();
    return charset;
}

// A failure is ignored: there is nowhere left to report it.
void PosixPlatform::writeStdout(std::string_view bytes) {
    static_cast<void>(posix::writeAll(STDOUT_FILENO, bytes));
}

void PosixPlatform::writeStandardError(std::string_view message) {
    static_cast<void>(posix::writeAll(STDERR_FILENO, terminalCharset().hostText(message)));
}

// A terminal is drawn on through standard output, with sequences.
std::unique_ptr<TextScreen> PosixPlatform::openTextScreen() {
    return std::make_unique<TerminalScreen>(*this);
}

bool PosixPlatform::stdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

void PosixPlatform::beginKeyInput() {
    if (!gSession.handlersInstalled) {
        gSession.handlersInstalled = true;
        installHandlers();
    }
    if (!stdinIsTerminal() || gSession.keyMode) {
        return;
    }
    if (::tcgetattr(STDIN_FILENO, &gSession.original) != 0) {
        return;
    }
    termios keys = gSession.original;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    gSession.keyModes = keys;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &keys) == 0) {
        gSession.keyMode = 1;
    }
}

void PosixPlatform::endKeyInput() {
    giveTerminalBack();
    gSession.keyMode = 0;
    gSession.sequenceLength = 0;
}

void PosixPlatform::setRestoreSequence(std::string_view bytes) {
    gSession.sequenceLength = 0;
    fence();
    const std::size_t length = std::min(bytes.size(), sizeof gSession.sequence);
    std::memcpy(gSession.sequence, bytes.data(), length);
    fence();
    gSession.sequenceLength = static_cast<sig_atomic_t>(length);
}

int PosixPlatform::readByte() {
    return readStandardInput(-1);
}

int PosixPlatform::readByteWithin(int milliseconds) {
    return readStandardInput(std::max(0, milliseconds));
}

void PosixPlatform::setRemovedOnSignal(std::string_view path) {
    gSession.removedSet = 0;
    fence();
    if (path.empty()) {
        return;
    }
    // Kept in storage of its own: the handler can only use what is ready.
    const std::string host(path);
    if (!posix::namesAFile(host) || host.size() >= sizeof gSession.removed) {
        return;
    }
    std::memcpy(gSession.removed, host.c_str(), host.size() + 1);
    fence();
    gSession.removedSet = 1;
}

Platform::DirectoryLock PosixPlatform::lockDirectory(std::string_view path) {
    const std::string host(path);
    int fd = -1;
    if (posix::namesAFile(host)) {
        do {
            fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        unlockDirectory();
        return DirectoryLock::kUnavailable;
    }
    if (directoryLock_ >= 0 && sameFile(fd, directoryLock_)) {
        ::close(fd);
        return DirectoryLock::kTaken;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const bool heldElsewhere = result != 0 && errno == EWOULDBLOCK;
    unlockDirectory();
    if (result != 0) {
        ::close(fd);
        return heldElsewhere ? DirectoryLock::kHeldElsewhere : DirectoryLock::kUnavailable;
    }
    directoryLock_ = fd;
    return DirectoryLock::kTaken;
}

void PosixPlatform::unlockDirectory() {
    if (directoryLock_ >= 0) {
        ::close(directoryLock_);
        directoryLock_ = -1;
    }
}

}  // namespace zavi
