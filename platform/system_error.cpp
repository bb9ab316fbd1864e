#include "platform/system_error.h"

#include <iterator>
#include <string_view>

namespace zavi {

namespace {

// The words for the platform's own reasons, from -1 down. They are looked up
// rather than written out in a switch, which an optimising compiler turns
// into stores of the words in pieces: a binary would then hold them torn
// ("Locked by anothe"), as a package's spelling check reads them.
constexpr std::string_view kPlatformWords[] = {
    "Not a regular file",
    "Locked by another program",
    "A link of another user",
};
static_assert(kNotARegularFile == -1 && kLockedByAnotherProgram == -2 && kForeignLink == -3);

}  // namespace

SystemError platformError(int code) {
    const long index = -static_cast<long>(code) - 1;
    if (index >= 0 && index < std::ssize(kPlatformWords)) {
        return SystemError{code, std::string(kPlatformWords[index])};
    }
    return SystemError{code, "Unknown error " + std::to_string(code)};
}

SystemError refusalError(const Refusal& refusal) {
    if (refusal.reason == Refusal::Reason::kNotRegularFile) {
        SystemError error = platformError(kNotARegularFile);
        error.refusal = refusal;
        return error;
    }
    const std::string maker = refusal.linkOwner
                                  ? "A link of user " + std::to_string(*refusal.linkOwner)
                                  : std::string("A link in a directory that others may write");
    return SystemError{kForeignLink,
                       maker + " to a file of user " + std::to_string(refusal.fileOwner), refusal};
}

}  // namespace zavi
