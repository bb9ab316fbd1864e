// What the seam asks that DOS does not have, in one place. (Watching
// directories it does not ask: DOS tells nobody when a file changes, and the
// programs that follow files are not built for DOS, so the watch is a seam
// of its own, platform/directory_watch.h, that nothing of DOS implements.)
//
// - A lock on a directory: DOS locks byte ranges of open files only, and
//   only with SHARE loaded. lockDirectory says that no lock could be taken,
//   and the setup program goes on as it does for a directory it cannot open.
// - Signals: DOS has none but Ctrl-C and Ctrl-Break, which DJGPP raises as
//   SIGINT. Once a file is named to be removed at such an end, SIGINT removes
//   it and ends the program with exit code 1; the console is given back by
//   the exit itself (msdos_console.cpp).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/msdos/msdos_platform.h"

namespace zavi::msdos {

namespace {

constexpr int kInterruptedExitCode = 1;

std::string gRemovedOnBreak;
bool gBreakHandled = false;

extern "C" void endByBreak(int) {
    if (!gRemovedOnBreak.empty()) {
        ::remove(gRemovedOnBreak.c_str());
    }
    std::exit(kInterruptedExitCode);
}

}  // namespace

void MsdosPlatform::setRemovedOnSignal(std::string_view path) {
    gRemovedOnBreak = namesAFile(path) ? std::string(path) : std::string();
    if (!gBreakHandled) {
        gBreakHandled = true;
        ::signal(SIGINT, endByBreak);
    }
}

Platform::DirectoryLock MsdosPlatform::lockDirectory(std::string_view) {
    return DirectoryLock::kUnavailable;
}

void MsdosPlatform::unlockDirectory() {}

}  // namespace zavi::msdos
