// zavi: the who-is-on-line bulletin generator, started by the BBS host as a
// door on one node.
#include <memory>
#include <string>
#include <vector>

#include "generator/run.h"
#include "platform/system_platform.h"

int main(int argc, char** argv) {
    const std::unique_ptr<zavi::Platform> platform = zavi::systemPlatform();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return zavi::runGenerator(*platform, arguments);
}
