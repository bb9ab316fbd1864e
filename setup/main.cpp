// zavicfg: the setup program that creates or edits ZAVI.CFG. It takes no
// command-line arguments but --help and --version (setup_command.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/standard_error.h"
#include "platform/system_platform.h"
#include "setup/setup_command.h"

int main(int argc, char** argv) {
    const std::unique_ptr<zavi::Platform> platform = zavi::systemPlatform();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string diagnostics;
    const int status = zavi::runSetupCommand(*platform, arguments, diagnostics);
    zavi::writeStandardError(platform->terminalCharset(), diagnostics);
    return status;
}
