/*
 * Ties the open ZAVI.TMP to the path the platform removes on a signal, with one object at a time
 * answerable for both.
 */
#include "setup/temporary_file.h"

#include <utility>

#include "platform/dos_files.h"

namespace zavi {

TemporaryFile::TemporaryFile(Platform& platform, ConfigFilePath path,
                             std::unique_ptr<OutputFile> file)
    : platform_(platform), path_(std::move(path)), file_(std::move(file)) {
    platform_.setRemovedOnSignal(path_.host);
}

// The source gives up held_; otherwise its destructor would remove the file this object now has.
// The path set for signals stays valid.
TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : platform_(other.platform_),
      path_(std::move(other.path_)),
      file_(std::move(other.file_)),
      held_(std::exchange(other.held_, false)),
      removeAtEnd_(other.removeAtEnd_) {}

TemporaryFile::~TemporaryFile() {
    if (!held_) {
        return;
    }
    if (file_) {
        static_cast<void>(file_->close());
        file_.reset();
    }
    if (removeAtEnd_) {
        remove();
    } else {
        platform_.setRemovedOnSignal("");
    }
}

SystemStatus TemporaryFile::close() {
    const SystemStatus closed = file_->close();
    // Dropped even when the close failed, so the destructor does not close it twice; file() must
    // not be called after this.
    file_.reset();
    return closed;
}

void TemporaryFile::remove() {
    // Removed directly, never through a command interpreter.
    platform_.setRemovedOnSignal("");
    static_cast<void>(removeFile(platform_, path_.host));
    removeAtEnd_ = false;
}

}  // namespace zavi
