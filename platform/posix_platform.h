// The platform on Linux and other POSIX systems.
//
// Files: DOS-style paths are resolved component by component,
// case-insensitively (an exact match wins), so C:-less paths such as
// \HOME\BBS\WORK find /home/bbs/work; code page 437 bytes in a path become
// UTF-8 on the file system. Reads and writes are buffered.
// Console (posix_session.cpp): standard output and input; single-key mode
// through termios, undone at exit, on SIGINT, SIGTERM, SIGQUIT, SIGHUP and
// SIGPIPE, and for a stop (SIGTSTP), taken up again on SIGCONT. The directory
// lock is an flock on the directory itself, so it leaves no file behind.
// Tones: the Linux console's KIOCSOUND where it is allowed, else the bell.
#pragma once

#include <string>

#include "platform/platform.h"

namespace zavi {

class PosixPlatform : public Platform {
  public:
    PosixPlatform();
    ~PosixPlatform() override;

    std::unique_ptr<InputFile> openRead(std::string_view path, LockCheck lock) override;
    std::unique_ptr<OutputFile> create(std::string_view path) override;
    std::unique_ptr<OutputFile> openAppend(std::string_view path) override;
    bool remove(std::string_view path) override;
    bool rename(std::string_view from, std::string_view to) override;
    bool isExecutableFile(std::string_view path) override;
    std::string currentDirectory() override;

    std::string programPath() override;
    std::optional<std::string> environment(std::string_view name) override;

    bool stdoutIsTerminal() override;
    bool terminalIsUtf8() override;
    void writeStdout(std::string_view bytes) override;
    bool stdinIsTerminal() override;
    void beginKeyInput() override;
    void endKeyInput() override;
    void setRestoreSequence(std::string_view bytes) override;
    int readByte() override;
    int readByteWithin(int milliseconds) override;

    void setRemovedOnSignal(std::string_view path) override;
    DirectoryLock lockDirectory(std::string_view path) override;
    void unlockDirectory() override;

    void tone(int hertz, int milliseconds) override;
    void sleepMilliseconds(int milliseconds) override;
    LocalTime localTime() override;

    // The host file-system path for a program path: separators made "/",
    // relative paths taken from currentDirectory(), code page 437 made UTF-8,
    // and each existing component matched case-insensitively. A path with a
    // NUL byte gives the empty path, which every call refuses.
    std::string hostPath(std::string_view path);

  private:
    int directoryLock_ = -1;  // the open locked directory, or -1
};

}  // namespace zavi
