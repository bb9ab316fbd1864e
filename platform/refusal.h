// The platform's refusals of files (platform.h, "Files and links"), as the
// programs find and tell them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// Why the platform refuses to write `path`, or the file found for it under
// another letter case (as createForWriting and openForAppending of
// dos_files.h find it); nothing when neither is refused. For a check before
// anything is tried (zavicfg's, of the ZAVI.CFG it is to write): a call that
// failed carries its own refusal (refusalOf), which nobody asks again.
std::optional<Refusal> refusedWrite(Platform& platform, std::string_view path);

// What a message says of a refusal, after the refused path in the form the
// message shows paths in (`shownPath`): "<path> is a link of user 1000 to a
// file of user 0; such a link is not followed." (or "<path> is a link in a
// directory that others may write, to a file of user 0; ...", for a hard
// link whose maker cannot be told), or "<path> is not a regular file; only
// regular files are written."
std::string refusalText(const Refusal& refusal, std::string_view shownPath);

// refusalText with the refused path in code page 437 (host_path.h's
// shownPath), as the texts of zavi and zavicfg quote paths, and a line end;
// empty without a refusal.
std::string refusalLine(const Refusal* refusal);

}  // namespace zavi
