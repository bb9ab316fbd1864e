// zavi: the who-is-on-line bulletin generator, started by the BBS host as a
// door on one node.
#include <string>
#include <vector>

#include "generator/run.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
    zavi::PosixPlatform platform;
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return zavi::runGenerator(platform, arguments);
}
