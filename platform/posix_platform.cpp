/*
 * Puts the terminal into single-key mode and back, and answers small questions about the process,
 * its terminal and the clock. The key-input methods share one file-wide record with the signal
 * handler and the exit hook, because neither of those can be handed an object. beginKeyInput fills
 * in the saved settings and setRestoreSequence the closing bytes. Leaving by endKeyInput, by exit
 * or by a handled signal writes those bytes first and then puts the settings back.
 */
#include "platform/posix_platform.h"

#include <langinfo.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace zavi {

namespace {

// ---- Terminal restore on every way out ---------------------------------------

struct TerminalRestore {
    // True only once raw mode is in force, so `original` is never applied before it holds real
    // settings.
    bool saved = false;
    termios original{};
    char sequence[256] = {};
    std::size_t sequenceLength = 0;
    bool handlersInstalled = false;
};
TerminalRestore gRestore;

void restoreTerminal() {
    if (gRestore.sequenceLength > 0) {
        ssize_t ignored = ::write(STDOUT_FILENO, gRestore.sequence, gRestore.sequenceLength);
        (void)ignored;
    }
    if (gRestore.saved) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &gRestore.original);
    }
}

extern "C" void restoreAndRaise(int signalNumber) {
    restoreTerminal();
    // The default action must be back before the raise, or the signal would enter this handler
    // again instead of ending the process.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

extern "C" void restoreAtExit() {
    restoreTerminal();
    gRestore.saved = false;
    gRestore.sequenceLength = 0;
}

}  // namespace

PosixPlatform::PosixPlatform() = default;
PosixPlatform::~PosixPlatform() = default;

std::string PosixPlatform::programPath() {
    std::vector<char> buffer(4096);
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return {};
    }
    // readlink adds no terminating NUL, so the returned length marks the end.
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::optional<std::string> PosixPlatform::environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool PosixPlatform::stdoutIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool PosixPlatform::terminalIsUtf8() {
    // Worked out once. Without the setlocale call the codeset would be that of the "C" locale,
    // whatever the user's environment says.
    static const bool utf8 = [] {
        std::setlocale(LC_CTYPE, "");
        const char* codeset = ::nl_langinfo(CODESET);
        return codeset != nullptr &&
               (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }();
    return utf8;
}

void PosixPlatform::writeStdout(std::string_view bytes) {
    std::size_t done = 0;
    // One write may take only part: if 4 of 10 bytes go out, the next round starts at offset 4
    // with 6 left. Any error but EINTR drops the rest silently.
    while (done < bytes.size()) {
        ssize_t put = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return;
        }
        done += static_cast<std::size_t>(put);
    }
}

bool PosixPlatform::stdinIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

void PosixPlatform::beginKeyInput() {
    if (!gRestore.handlersInstalled) {
        gRestore.handlersInstalled = true;
        for (int signalNumber : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
            std::signal(signalNumber, restoreAndRaise);
        }
        std::atexit(restoreAtExit);
    }
    // A second call must not save again, or the raw settings would become the ones to restore.
    if (!stdinIsTerminal() || gRestore.saved) {
        return;
    }
    if (::tcgetattr(STDIN_FILENO, &gRestore.original) != 0) {
        return;
    }
    termios raw = gRestore.original;
    // ISIG stays as it was, so Ctrl-C can still raise SIGINT and reach the restoring handler.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) {
        gRestore.saved = true;
    }
}

void PosixPlatform::endKeyInput() {
    restoreTerminal();
    gRestore.saved = false;
    gRestore.sequenceLength = 0;
}

void PosixPlatform::setRestoreSequence(std::string_view bytes) {
    // Anything beyond the 256 bytes of the array is cut off.
    std::size_t length = std::min(bytes.size(), sizeof gRestore.sequence);
    std::memcpy(gRestore.sequence, bytes.data(), length);
    gRestore.sequenceLength = length;
}

int PosixPlatform::readByte() {
    unsigned char byte = 0;
    ssize_t got;
    do {
        got = ::read(STDIN_FILENO, &byte, 1);
    } while (got < 0 && errno == EINTR);
    // Bytes come back as 0 to 255, so -1 can stand for both end of input and a failed read.
    return got == 1 ? byte : -1;
}

void PosixPlatform::tone(int hertz, int milliseconds) {
    // The Linux console drives the PC speaker through KIOCSOUND when it lets
    // us; a terminal emulator only has its bell.
    constexpr long kTimerClock = 1193180;
    // The test for a positive pitch also guards the division; 440 Hz gives a period of 2711 clock
    // ticks.
    bool speaker = hertz > 0 && stdoutIsTerminal() &&
                   ::ioctl(STDOUT_FILENO, KIOCSOUND, kTimerClock / hertz) == 0;
    if (!speaker && stdoutIsTerminal()) {
        writeStdout("\a");
    }
    sleepMilliseconds(milliseconds);
    if (speaker) {
        ::ioctl(STDOUT_FILENO, KIOCSOUND, 0);
    }
}

void PosixPlatform::sleepMilliseconds(int milliseconds) {
    // 1500 ms becomes 1 s and 500000000 ns. An interrupted nanosleep stores the time left in
    // `remaining`, so the loop sleeps only that.
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

LocalTime PosixPlatform::localTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

}  // namespace zavi
