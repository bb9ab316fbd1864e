#include "setup/setup_failure.h"

#include <string>

#include "platform/ansi.h"
#include "platform/host_path.h"
#include "platform/terminal_charset.h"
#include "platform/write_refusal.h"

namespace zavi {

namespace {

// The line that says why the platform refused a file; nothing without a
// refusal. The paths in these messages came from the file system or from
// ZAVI.CFG: their control bytes are shown as stand-ins.
void tellRefusal(SetupConsole& console, const std::optional<WriteRefusal>& refusal) {
    if (refusal) {
        writeDialogue(console,
                      visibleControls(refusalText(*refusal, shownPath(refusal->path))) + "\n");
    }
}

}  // namespace

[[noreturn]] void failToOpen(SetupConsole& console, std::string_view path,
                             const std::optional<WriteRefusal>& refusal) {
    writeDialogue(console, "Cannot open: " + ansi::bright(path) + "\n");
    tellRefusal(console, refusal);
    throw SetupFailure{1};
}

[[noreturn]] void failToCreate(SetupConsole& console, std::string_view path,
                               const std::optional<WriteRefusal>& refusal) {
    writeDialogue(console, "Cannot open " + visibleControls(path) + "\n");
    tellRefusal(console, refusal);
    throw SetupFailure{255};
}

[[noreturn]] void failToRead(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot read " + visibleControls(path) + "\n");
    throw SetupFailure{255};
}

[[noreturn]] void failToWrite(SetupConsole& console, std::string_view path) {
    writeDialogue(console, "Cannot write " + visibleControls(path) + "\n");
    throw SetupFailure{255};
}

[[noreturn]] void failToRename(SetupConsole& console, std::string_view from, std::string_view to) {
    writeDialogue(console,
                  "Cannot rename " + visibleControls(from) + " to " + visibleControls(to) + "\n");
    throw SetupFailure{255};
}

}  // namespace zavi
