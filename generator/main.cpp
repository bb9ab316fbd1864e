// zavi: the who-is-on-line bulletin generator, started by the BBS host as a
// door on one node.
#include <memory>

#include "common/command_line.h"
#include "generator/run.h"
#include "platform/system_platform.h"

int main(int argc, char** argv) {
    const std::unique_ptr<zavi::Platform> platform = zavi::systemPlatform();
    return zavi::runGenerator(*platform, zavi::commandArguments(argc, argv));
}
