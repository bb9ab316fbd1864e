// The DOS platform's process: the program's own path, the environment, the
// speaker, waits and the clock, and how DJGPP's start-up code is to treat
// the command line.
#include <crt0.h>
#include <dos.h>
#include <pc.h>

#include <cstdlib>

#include "platform/msdos/msdos_platform.h"
#include "platform/system_platform.h"

// DJGPP's start-up code: argv[0] keeps DOS's letter case and backslashes,
// and the arguments are taken as typed: no response files (@FILE) and no
// wildcard expansion, so that an argument given to zavi is seen as given.
int _crt0_startup_flags = _CRT0_FLAG_PRESERVE_UPPER_CASE | _CRT0_FLAG_USE_DOS_SLASHES |
                          _CRT0_FLAG_DISALLOW_RESPONSE_FILES;

extern "C" char** __crt0_glob_function(char*) {
    return nullptr;
}

namespace zavi {

std::unique_ptr<Platform> systemPlatform() {
    return std::make_unique<msdos::MsdosPlatform>();
}

namespace msdos {

// DOS hands a program its own full path behind its environment block;
// DJGPP keeps it as it came.
std::string MsdosPlatform::programPath() {
    return __dos_argv0 != nullptr ? std::string(__dos_argv0) : std::string();
}

std::optional<std::string> MsdosPlatform::environment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void MsdosPlatform::tone(int hertz, int milliseconds) {
    if (hertz > 0) {
        sound(hertz);
    }
    sleepMilliseconds(milliseconds);
    nosound();
}

void MsdosPlatform::sleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) {
        delay(static_cast<unsigned>(milliseconds));
    }
}

// DOS keeps local time and nothing of the time zone. The date is read on
// both sides of the time, so that a run at midnight does not pair one day's
// date with the next day's time.
LocalTime MsdosPlatform::localTime() {
    _dosdate_t date{};
    _dostime_t time{};
    _dosdate_t after{};
    do {
        _dos_getdate(&date);
        _dos_gettime(&time);
        _dos_getdate(&after);
    } while (after.day != date.day);
    return LocalTime{date.year,   date.month,  date.day,       time.hour,
                     time.minute, time.second, date.dayofweek, 0};
}

}  // namespace msdos
}  // namespace zavi
