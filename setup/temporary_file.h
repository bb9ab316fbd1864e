// ZAVI.TMP, from its creation before the settings are asked to its removal
// at the end of the write-back, which it outlives only as the rules below
// say.
//
// While it is there, an end by a signal (Ctrl-C, a hang-up) takes it away
// (Platform::setRemovedOnSignal). So does leaving the session unfinished,
// when the input ended: it holds half an answer at most. After a failure of
// a file it is kept as it is, complete or not, as every file is then.
#pragma once

#include <memory>

#include "platform/platform.h"
#include "setup/config_directory.h"

namespace zavi {

class TemporaryFile {
  public:
    // Takes over `file`, just created under `path`.
    TemporaryFile(Platform& platform, ConfigFilePath path, std::unique_ptr<OutputFile> file);
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    // Closes it and, unless it was kept or removed, removes it.
    ~TemporaryFile();

    const ConfigFilePath& path() const { return path_; }
    // Open for writing until close.
    OutputFile& file() { return *file_; }
    // Closes it; fails when anything written to it was lost.
    SystemStatus close();
    // After a failure: the file stays as it is.
    void keep() { removeAtEnd_ = false; }
    // The write-back is done: the file is removed; a failure is not told.
    void remove();

  private:
    Platform& platform_;
    ConfigFilePath path_;
    std::unique_ptr<OutputFile> file_;
    bool held_ = true;         // this object has the file (it was not moved away)
    bool removeAtEnd_ = true;  // neither kept nor removed yet
};

}  // namespace zavi
