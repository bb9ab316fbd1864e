// zavi-view: shows a zavi bulletin in a terminal as a caller sees it.
#include <memory>

#include "common/command_line.h"
#include "platform/system_platform.h"
#include "viewer/view_command.h"

int main(int argc, char** argv) {
    const std::unique_ptr<zavi::Platform> platform = zavi::systemPlatform();
    return zavi::runViewer(*platform, zavi::commandArguments(argc, argv));
}
