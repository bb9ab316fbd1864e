// zavi-web: who is on line on the board, as a web page and a JSON document.
#include <iostream>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "web/web_command.h"

int main(int argc, char** argv) {
    zavi::PosixPlatform platform;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return zavi::runWebCommand(platform, arguments, std::cerr);
}
