// zavi-web: who is on line on the board, as a web page and a JSON document.
#include <memory>
#include <string>
#include <vector>

#include "platform/directory_watch.h"
#include "platform/posix/posix_platform.h"
#include "platform/standard_error.h"
#include "web/web_command.h"

int main(int argc, char** argv) {
    zavi::PosixPlatform platform;
    const std::unique_ptr<zavi::DirectoryWatcher> watcher = zavi::systemDirectoryWatcher();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    zavi::StandardErrorStream errors(platform.terminalCharset());
    const int status = zavi::runWebCommand(platform, *watcher, arguments, errors);
    errors.flush();
    return status;
}
