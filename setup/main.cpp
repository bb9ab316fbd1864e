// zavicfg: the setup program that creates or edits ZAVI.CFG.
#include "platform/posix_platform.h"

int main() {
    zavi::PosixPlatform platform;
    return 0;
}
