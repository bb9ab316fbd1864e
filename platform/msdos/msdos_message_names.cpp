// Names in messages on DOS (platform/message_names.h).
#include "platform/message_names.h"

namespace zavi {

namespace {

std::string upperCaseLetters(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

}  // namespace

// DOS names a file whatever the letter case: a path is quoted upper-cased,
// as the programs' texts have always shown it, the generator is ZAVI.EXE
// whatever its file is called, and the manual is the archive's ZAVI.DOC.
std::string quotedDosPath(Platform&, std::string_view dosPath) {
    return upperCaseLetters(dosPath);
}

std::string quotedHostPath(Platform&, std::string_view hostPath) {
    return upperCaseLetters(hostPath);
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
