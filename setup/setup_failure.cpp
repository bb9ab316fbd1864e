#include "setup/setup_failure.h"

#include <string>

#include "platform/ansi.h"

namespace zavi {

[[noreturn]] void failToOpen(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot open: " + ansi::bright(path) + "\n");
    throw SetupFailure{1};
}

[[noreturn]] void failToCreate(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot open " + std::string(path) + "\n");
    throw SetupFailure{255};
}

[[noreturn]] void failToRead(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot read " + std::string(path) + "\n");
    throw SetupFailure{255};
}

[[noreturn]] void failToWrite(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot write " + std::string(path) + "\n");
    throw SetupFailure{255};
}

[[noreturn]] void failToRename(SetupConsole& console, std::string_view from, std::string_view to) {
    writeDialogue(console, "Cannot rename " + std::string(from) + " to " + std::string(to) + "\n");
    throw SetupFailure{255};
}

}  // namespace zavi
