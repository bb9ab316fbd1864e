// zavicfg: the setup program that creates or edits ZAVI.CFG. It takes no
// command-line arguments but --help and --version (setup_command.h).
#include <memory>

#include "common/command_line.h"
#include "platform/system_platform.h"
#include "setup/setup_command.h"

int main(int argc, char** argv) {
    const std::unique_ptr<zavi::Platform> platform = zavi::systemPlatform();
    return zavi::runSetupCommand(*platform, zavi::commandArguments(argc, argv));
}
