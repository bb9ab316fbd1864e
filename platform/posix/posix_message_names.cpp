// Names in messages on Linux: a path as the file system names it, its
// existing parts in the letter case they have on disk (the programs find
// files whatever the case, the operator's shell does not), "/" between the
// parts, a drive letter replaced by the directory it stands for; the
// generator is named as its file is called, since a program there has no
// extension; the manual is the manual page zavi(1).
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "platform/message_names.h"

namespace zavi {

std::string quotedHostPath(Platform& platform, std::string_view hostPath) {
    return shownPath(matchLetterCase(platform, hostPath).value_or(std::string(hostPath)));
}

std::string quotedDosPath(Platform& platform, std::string_view dosPath) {
    const std::string host = hostPath(platform, dosPath);
    // A text that names no file (it holds a NUL byte) is quoted as it stands.
    return host.empty() ? std::string(dosPath) : quotedHostPath(platform, host);
}

std::string_view manualName() {
    return "zavi(1)";
}

std::string programName(std::string_view programPath) {
    return programPath.empty() ? std::string("zavi") : shownPath(hostNamePart(programPath));
}

std::string_view searchPathName() {
    return "PATH";
}

}  // namespace zavi
