// zavi-web: who is on line on the board, as a web page and a JSON document.
// It alone of the programs follows files, so it alone makes a watcher.
#include <memory>

#include "common/command_line.h"
#include "platform/directory_watch.h"
#include "platform/system_platform.h"
#include "web/web_command.h"

int main(int argc, char** argv) {
    const std::unique_ptr<zavi::Platform> platform = zavi::systemPlatform();
    const std::unique_ptr<zavi::DirectoryWatcher> watcher = zavi::systemDirectoryWatcher();
    return zavi::runWebCommand(*platform, *watcher, zavi::commandArguments(argc, argv));
}
