// zavicfg: the setup program that creates or edits ZAVI.CFG. It takes no
// command-line arguments.
#include <memory>

#include "platform/system_platform.h"
#include "setup/dialogue.h"

int main() {
    const std::unique_ptr<zavi::Platform> platform = zavi::systemPlatform();
    return zavi::runSetup(*platform);
}
