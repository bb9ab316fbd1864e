// Names in messages on DOS (platform/message_names.h).
#include "platform/ascii_case.h"
#include "platform/message_names.h"

namespace zavi {

// DOS names a file whatever the letter case: a path is quoted upper-cased,
// as the programs' texts have always shown it, the generator is ZAVI.EXE
// whatever its file is called, and the manual is the archive's ZAVI.DOC.
std::string quotedDosPath(Platform&, std::string_view dosPath) {
    return upperCase(dosPath);
}

std::string quotedHostPath(Platform&, std::string_view hostPath) {
    return upperCase(hostPath);
}

std::string_view manualName() {
    return "ZAVI.DOC";
}

std::string programName(std::string_view) {
    return "ZAVI.EXE";
}

std::string_view searchPathName() {
    return "DOS path";
}

}  // namespace zavi
