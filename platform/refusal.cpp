/*
 * Finds out before a write whether the platform would refuse it, and words a refusal for messages.
 * refusalLine builds on refusalText, adding the path's shown form and a line end.
 */
#include "platform/refusal.h"

#include "platform/dos_files.h"
#include "platform/host_path.h"

namespace zavi {

std::optional<Refusal> refusedWrite(Platform& platform, std::string_view path) {
    if (std::optional<Refusal> refusal = platform.writeTarget(path).refusal) {
        return refusal;
    }
    // Nothing under the exact name: the file written may have been the one
    // under another letter case.
    if (platform.pathExists(path)) {
        return std::nullopt;
    }
    // Only a path that does not exist gets here, so an existing exact name is never passed over
    // for one in another case.
    const std::optional<std::string> found = matchLetterCase(platform, path);
    return found ? platform.writeTarget(*found).refusal : std::nullopt;
}

std::string refusalText(const Refusal& refusal, std::string_view shownPath) {
    switch (refusal.reason) {
        case Refusal::Reason::kForeignLink:
            // The test is for a known owner, not a nonzero one: user 0 is named like any other.
            return std::string(shownPath) + " is a link " +
                   (refusal.linkOwner ? "of user " + std::to_string(*refusal.linkOwner)
                                      : std::string("in a directory that others may write,")) +
                   " to a file of user " + std::to_string(refusal.fileOwner) +
                   "; such a link is not followed.";
        case Refusal::Reason::kNotRegularFile:
            return std::string(shownPath) +
                   " is not a regular file; only regular files are written.";
    }
    return std::string(shownPath) + " was refused.";
}

// A null refusal gives an empty text, so the result can be appended unconditionally.
std::string refusalLine(const Refusal* refusal) {
    return refusal ? refusalText(*refusal, shownPath(refusal->path)) + "\n" : std::string();
}

}  // namespace zavi
