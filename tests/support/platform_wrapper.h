// A platform that hands every call on to another one. A test double derives
// from it and overrides only what it changes, in the manner of LevelDB's
// EnvWrapper.
#pragma once

#include "platform/platform.h"
#include "platform/text_screen.h"

namespace zavi::testing {

// Passes calls on to the wrapped platform unchanged and keeps no state besides the reference to
// it. The exception is openTextScreen, which builds its screen on the wrapper itself, so that the
// drawing meets a derived class's overrides. An override acts only on calls that arrive through
// the wrapper; what the target calls on itself does not come back here. The target is not owned
// and must outlive the wrapper.
class PlatformWrapper : public Platform {
  public:
    explicit PlatformWrapper(Platform& target) : target_(target) {}

    // Leads past a derived class's overrides, straight to the wrapped platform.
    Platform& target() { return target_; }

    using Platform::openRead;
    // This override alone would hide any other openRead overload of the base; the
    // using-declaration keeps them callable. A derived class that overrides openRead hides them
    // again unless it repeats that declaration.
    Opened<InputFile> openRead(std::string_view path, LockCheck lock) override {
        return target_.openRead(path, lock);
    }
    Opened<OutputFile> openWrite(std::string_view path, WriteMode mode,
                                 IfMissing ifMissing) override {
        return target_.openWrite(path, mode, ifMissing);
    }
    Opened<OutputFile> createNewFile(std::string_view path,
                                     const std::optional<FileAttributes>& like) override {
        return target_.createNewFile(path, like);
    }
    WriteTarget writeTarget(std::string_view path) override { return target_.writeTarget(path); }
    std::optional<FileAttributes> fileAttributes(std::string_view path) override {
        return target_.fileAttributes(path);
    }
    SystemStatus syncDirectory(std::string_view path) override {
        return target_.syncDirectory(path);
    }
    std::optional<std::string> readLink(std::string_view path) override {
        return target_.readLink(path);
    }
    // Handed on whole: a double that overrides only openWrite or rename does not thereby change
    // what replaceFile does.
    SystemStatus replaceFile(std::string_view path, std::string_view bytes) override {
        return target_.replaceFile(path, bytes);
    }
    std::optional<std::string> canonicalPath(std::string_view path) override {
        return target_.canonicalPath(path);
    }
    SystemStatus remove(std::string_view path) override { return target_.remove(path); }
    SystemStatus rename(std::string_view from, std::string_view to) override {
        return target_.rename(from, to);
    }
    bool pathExists(std::string_view path) override { return target_.pathExists(path); }
    bool isExecutableFile(std::string_view path) override { return target_.isExecutableFile(path); }
    std::optional<std::vector<std::string>> listDirectory(std::string_view path) override {
        return target_.listDirectory(path);
    }
    std::optional<std::string> currentDirectory() override { return target_.currentDirectory(); }

    std::string programPath() override { return target_.programPath(); }
    std::optional<std::string> environment(std::string_view name) override {
        return target_.environment(name);
    }

    bool stdoutIsTerminal() override { return target_.stdoutIsTerminal(); }
    const TerminalCharset& terminalCharset() override { return target_.terminalCharset(); }
    std::optional<TerminalSize> terminalSize() override { return target_.terminalSize(); }
    void writeStdout(std::string_view bytes) override { target_.writeStdout(bytes); }
    void writeStandardError(std::string_view message) override {
        target_.writeStandardError(message);
    }
    // Drawn through this wrapper's own calls, on a terminal.
    std::unique_ptr<TextScreen> openTextScreen() override {
        // Passing *this is what makes the difference: a screen opened by the target would not draw
        // through this wrapper. The screen must not be used after the wrapper is gone.
        return std::make_unique<TerminalScreen>(*this);
    }
    bool stdinIsTerminal() override { return target_.stdinIsTerminal(); }
    void beginKeyInput() override { target_.beginKeyInput(); }
    void endKeyInput() override { target_.endKeyInput(); }
    void setRestoreSequence(std::string_view bytes) override { target_.setRestoreSequence(bytes); }
    // The two ways to read a key are handed on separately, so a double that supplies keys has to
    // override both, or the other still reads from the target.
    int readByte() override { return target_.readByte(); }
    int readByteWithin(int milliseconds) override { return target_.readByteWithin(milliseconds); }
    void setRemovedOnSignal(std::string_view path) override { target_.setRemovedOnSignal(path); }
    // The target holds the lock, and nothing is noted here. A double that answers this call itself
    // should take over unlockDirectory too, or the target is told to release a lock it was never
    // asked for.
    DirectoryLock lockDirectory(std::string_view path) override {
        return target_.lockDirectory(path);
    }
    void unlockDirectory() override { target_.unlockDirectory(); }

    void tone(int hertz, int milliseconds) override { target_.tone(hertz, milliseconds); }
    void sleepMilliseconds(int milliseconds) override { target_.sleepMilliseconds(milliseconds); }
    // A double with a clock of its own needs this and sleepMilliseconds together; otherwise its
    // sleeps do not show in the time read here.
    std::int64_t steadyMilliseconds() override { return target_.steadyMilliseconds(); }
    LocalTime localTime() override { return target_.localTime(); }

  private:
    // May itself be a wrapper: a call then goes from the outermost to the innermost.
    Platform& target_;
};

}  // namespace zavi::testing
