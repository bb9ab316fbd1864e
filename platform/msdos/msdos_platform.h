// The platform on MS-DOS, built with DJGPP as 32-bit protected-mode programs
// under a DPMI host.
//
// Paths are DOS paths as DOS takes them: drive letters, "\" (or "/"), any
// letter case; nothing converts them and nothing looks for another letter
// case (msdos_paths.cpp gives the DOS forms of host_path.h and the program
// search, msdos_letter_case.cpp those of dos_files.h).
// Files (msdos_files.cpp): DOS handles through DJGPP's libc, in binary mode;
// a file is opened for reading denying nothing to others, created or
// emptied in DOS's compatibility mode, and opened for appending denying
// nothing. Nothing takes a lock: a file another program holds is told by
// what DOS answers the open or the read (a sharing or lock violation, or
// FreeDOS's "access denied" for a share mode), and where DOS has no SHARE
// (as in DOSBox) nothing is ever held.
// A critical error (INT 24h) fails the call that met it, so a disk fault or
// a held lock is an error of that call, never a question at the console.
// A rename replaces its target by removing it first: DOS renames only onto
// a free name.
// Console (msdos_console.cpp): the text screen (openTextScreen, the
// generator's) writes its cells into the 80x25 text screen in video memory
// itself, and what the programs send to a terminal is drawn there too
// (platform/cell_terminal.h), never handed to the console as ANSI
// sequences; when standard output is a file or a device other than the
// console, the bytes go there as they are. Keys come through DOS, so that
// redirected input works; an extended key (a 0 or E0h byte and its scan
// code) reaches the programs as one terminal sequence.
// Tones through the speaker (sound, nosound), waits through delay, the date
// and time from DOS (msdos_process.cpp).
// DOS has no symbolic links, so a write goes where its path says; only a
// directory under the name is refused before anything is opened, and a
// device is refused once opened, before anything is written to it.
// What DOS does not have (msdos_missing.cpp): signals beyond Ctrl-C and a
// lock on a directory; it watches no directory (platform/directory_watch.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zavi::msdos {

class MsdosPlatform final : public Platform {
  public:
    MsdosPlatform();
    ~MsdosPlatform() override;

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
};

// True when the path names something DOS can be asked about: not empty and
// without a NUL byte.
bool namesAFile(std::string_view path);

// Makes DOS's critical errors (a disk fault, a write-protected or full disk,
// a drive without a disk, a lock or share mode that SHARE enforces) fail the
// call that met them, rather than ask the console or end the program
// (msdos_critical_error.cpp). The platform does so when it is made.
void answerCriticalErrorsWithFail();
// The critical error DOS met since this was last asked, as DOS's extended
// error code (19 a write-protected disk, 21 a drive not ready, 30 a read
// fault, 32 a sharing and 33 a lock violation, ...), and forgets it.
std::optional<int> takeCriticalError();

}  // namespace zavi::msdos
