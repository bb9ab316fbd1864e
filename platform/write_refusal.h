// The refusals of the platform's writes (platform.h, "Writing and links"), as
// the programs find and tell them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// Why the platform refuses to write `path`, or the file found for it under
// another letter case (as createForWriting and openForAppending of
// dos_files.h find it); nothing when neither is refused.
std::optional<WriteRefusal> refusedWrite(Platform& platform, std::string_view path);

// What a message says of a refusal, after the refused path in the form the
// message shows paths in (`shownPath`): "<path> is a symbolic link that
// another user made; such a link is not followed." or "<path> is not a
// regular file; only regular files are written."
std::string refusalText(const WriteRefusal& refusal, std::string_view shownPath);

}  // namespace zavi
