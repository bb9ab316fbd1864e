#include "platform/posix/posix_platform.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system_platform.h"

namespace zavi {

std::unique_ptr<Platform> systemPlatform() {
    return std::make_unique<PosixPlatform>();
}

PosixPlatform::PosixPlatform() = default;

// Linux names the running program's file in the link /proc/self/exe.
std::string PosixPlatform::programPath() {
    return readLink("/proc/self/exe").value_or(std::string());
}

std::optional<std::string> PosixPlatform::environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void PosixPlatform::tone(int hertz, int milliseconds) {
    // The Linux console drives the PC speaker through KIOCSOUND when it lets
    // us; a terminal emulator only has its bell.
    constexpr long kTimerClock = 1193180;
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
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

// The coarse clock is read without a system call and steps by the kernel's
// tick: fine enough to pace a screen, and cheap enough to be asked at every
// update of one.
std::int64_t PosixPlatform::steadyMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

LocalTime PosixPlatform::localTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday,        parts.tm_hour,
                     parts.tm_min,         parts.tm_sec,
                     parts.tm_wday,        static_cast<int>(parts.tm_gmtoff / 60)};
}

}  // namespace zavi
