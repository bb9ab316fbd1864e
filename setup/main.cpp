// zavicfg: the setup program that creates or edits ZAVI.CFG. It takes no
// command-line arguments.
#include "platform/posix_platform.h"
#include "setup/dialogue.h"

int main() {
    zavi::PosixPlatform platform;
    return zavi::runSetup(platform);
}
