// zavi-view: shows a zavi bulletin in a terminal as a caller sees it.
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "platform/standard_error.h"
#include "viewer/view_command.h"

int main(int argc, char** argv) {
    zavi::PosixPlatform platform;
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string diagnostics;
    int status = zavi::runViewer(platform, arguments, diagnostics);
    zavi::writeStandardError(platform.terminalCharset(), diagnostics);
    return status;
}
