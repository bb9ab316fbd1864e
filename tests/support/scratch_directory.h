// A fresh directory in /tmp for one test, removed with everything in it when
// the test is done. Its name is short on purpose: the programs' paths built
// from directories below it must stay within their 39 characters.
#pragma once

#include <filesystem>
#include <string>

namespace zavi::testing {

class ScratchDirectory {
  public:
    // /tmp/<prefix>XXXXXX; throws std::runtime_error when it cannot be made.
    explicit ScratchDirectory(const std::string& prefix);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace zavi::testing
