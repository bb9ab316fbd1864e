// The platform on Linux and other POSIX systems.
//
// Files (posix_files.cpp): paths without a symbolic link straight to the
// system calls, the others walked by the link rule (posix_links.cpp),
// opened with O_NONBLOCK and O_NOCTTY so that no open waits; reads are
// positional (pread), retried when interrupted; writes are buffered and
// synced to disk on request.
// Console (posix_session.cpp): standard output, standard error and input,
// the text screen drawn with sequences; single-key mode through termios,
// undone at exit, on SIGINT, SIGTERM, SIGQUIT, SIGHUP and SIGPIPE, and for a
// stop (SIGTSTP), taken up again on SIGCONT. The directory lock is an flock
// on the directory itself, so it leaves no file behind.
// Tones: the Linux console's KIOCSOUND where it is allowed, else the bell.
// Whole-file replacement (posix_replace.cpp): a temporary file beside the
// target, fsync, rename, fsync of the directory.
// Beside the class, this wing gives the POSIX forms of the seam's other
// headers: host paths (posix_paths.cpp), files found whatever their letter
// case (posix_letter_case.cpp), the locale's texts (posix_locale.cpp), names
// in messages (posix_message_names.cpp); and the seam of directory watches
// (platform/directory_watch.h) in posix_watch.cpp: inotify on the
// directories and one signalfd for SIGTERM and SIGINT, which stay blocked
// from the first watch on.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace zavi {

namespace posix {
struct LinkRule;
}

class PosixPlatform final : public Platform {
  public:
    PosixPlatform();
    ~PosixPlatform() override;

    using Platform::openRead;
    Opened<InputFile> openRead(std::string_view path, LockCheck lock) override;
    Opened<OutputFile> openWrite(std::string_view path, WriteMode mode,
                                 IfMissing ifMissing) override;
    Opened<OutputFile> createNewFile(std::string_view path,
                                     const std::optional<FileAttributes>& like) override;
    WriteTarget writeTarget(std::string_view path) override;
    std::optional<FileAttributes> fileAttributes(std::string_view path) override;
    SystemStatus syncDirectory(std::string_view path) override;
    std::optional<std::string> readLink(std::string_view path) override;
    SystemStatus replaceFile(std::string_view path, std::string_view bytes) override;
    std::optional<std::string> canonicalPath(std::string_view path) override;
    SystemStatus remove(std::string_view path) override;
    SystemStatus rename(std::string_view from, std::string_view to) override;
    bool pathExists(std::string_view path) override;
    bool isExecutableFile(std::string_view path) override;
    std::optional<std::vector<std::string>> listDirectory(std::string_view path) override;
    std::optional<std::string> currentDirectory() override;

    std::string programPath() override;
    std::optional<std::string> environment(std::string_view name) override;

    bool stdoutIsTerminal() override;
    const TerminalCharset& terminalCharset() override;
    std::optional<TerminalSize> terminalSize() override;
    void writeStdout(std::string_view bytes) override;
    void writeStandardError(std::string_view message) override;
    std::unique_ptr<TextScreen> openTextScreen() override;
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
    std::int64_t steadyMilliseconds() override;
    LocalTime localTime() override;

  private:
    // The link rule as the system has it, asked at the first file call.
    posix::LinkRule linkRule();

    int directoryLock_ = -1;  // the open locked directory, or -1
    std::optional<bool> stdoutIsTerminal_;
    std::optional<bool> hardLinksProtected_;
};

}  // namespace zavi
