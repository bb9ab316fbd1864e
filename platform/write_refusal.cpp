/*
 * Asks the platform whether it would refuse a write, trying the exact path before a name differing
 * in letter case, and turns the resulting reason into message text.
 */
#include "platform/write_refusal.h"

#include "platform/dos_files.h"

namespace zavi {

std::optional<WriteRefusal> refusedWrite(Platform& platform, std::string_view path) {
    if (std::optional<WriteRefusal> refusal = platform.writeTarget(path).refusal) {
        return refusal;
    }
    // Nothing under the exact name: the file written may have been the one
    // under another letter case.
    if (platform.pathExists(path)) {
        return std::nullopt;
    }
    // Reached only when the exact path is neither refused nor present; without a match here there
    // is no refusal to report.
    const std::optional<std::string> found = matchLetterCase(platform, path);
    return found ? platform.writeTarget(*found).refusal : std::nullopt;
}

std::string refusalText(const WriteRefusal& refusal, std::string_view shownPath) {
    switch (refusal.reason) {
        case WriteRefusal::Reason::kForeignLink:
            return std::string(shownPath) +
                   " is a symbolic link that another user made; such a link is not followed.";
        case WriteRefusal::Reason::kNotRegularFile:
            return std::string(shownPath) +
                   " is not a regular file; only regular files are written.";
    }
    // Covers a reason value outside the cases above, so every path returns a string.
    return std::string(shownPath) + " was refused.";
}

}  // namespace zavi
