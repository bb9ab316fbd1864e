// How this system names things in the texts the programs show and log.
//
// The messages and log entries quote the files they are about, name the
// generator and send the operator to the manual. DOS names a file whatever
// the letter case, so there a path is quoted as the programs built it,
// upper-cased, the generator is ZAVI.EXE and the manual is ZAVI.DOC. Where
// the file system tells letter cases apart, a path in upper case may name no
// file at all; there a path is quoted as the file system names it, so that
// the operator can open it as written, the generator is named as its file
// is called, and the manual is the system's own manual page. Each platform
// implementation provides these functions (posix/posix_message_names.cpp
// for Linux, msdos/msdos_message_names.cpp for DOS), so the programs never
// ask which system they run on.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zavi {

// A path built from DOS texts (a directory of ZAVI.CFG, a backslash and a
// file name) as the texts quote it, in code page 437.
std::string quotedDosPath(Platform& platform, std::string_view dosPath);

// A host path (the program's own path, a file beside it) as the texts quote
// it, in code page 437.
std::string quotedHostPath(Platform& platform, std::string_view hostPath);

// The manual the texts refer the operator to, as they name it.
std::string_view manualName();

// The generator as the texts name it, given its host path (empty when it is
// not known): ZAVI.EXE on DOS; on Linux the name of its file, such as zavi
// (or who for a copy so named), and zavi while the path is not known.
std::string programName(std::string_view programPath);

// Where the setup program looks for the generator, as its texts name it:
// "DOS path" on DOS, "PATH" on Linux.
std::string_view searchPathName();

}  // namespace zavi
