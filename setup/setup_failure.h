// How the setup program ends after a file failure: the message that names the
// file, then the exit code, carried out of the dialogue as an exception.
#pragma once

#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "setup/console.h"

namespace zavi {

// Thrown once a failure has been told on the console; the run ends with the
// exit code.
struct SetupFailure {
    int exitCode;
};

// "Cannot open: \033[1;37m%s\033[0m\n", exit code 1. With a refusal of the
// platform, a line follows that says why.
[[noreturn]] void failToOpen(SetupConsole& console, std::string_view path,
                             const std::optional<WriteRefusal>& refusal = std::nullopt);
// "Cannot open %s\n", exit code 255, and the line of a refusal as above.
[[noreturn]] void failToCreate(SetupConsole& console, std::string_view path,
                               const std::optional<WriteRefusal>& refusal = std::nullopt);
// "Cannot read %s\n", exit code 255: a read of the file failed.
[[noreturn]] void failToRead(SetupConsole& console, std::string_view path);
// "Cannot write %s\n", exit code 255: writes to the file were lost.
[[noreturn]] void failToWrite(SetupConsole& console, std::string_view path);
// "Cannot rename %s to %s\n", exit code 255.
[[noreturn]] void failToRename(SetupConsole& console, std::string_view from, std::string_view to);

}  // namespace zavi
