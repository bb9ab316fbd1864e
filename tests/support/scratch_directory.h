// A fresh directory in /tmp for one test, removed with everything in it when
// the test is done: the one scratch directory of the tests and of the
// platform double. It lies in /tmp whatever TMPDIR says, and its name is
// short on purpose: the programs' paths built from directories below it must
// stay within what their files and messages hold.
#pragma once

#include <filesystem>
#include <string>

namespace zavi::testing {

class ScratchDirectory {
  public:
    // /tmp/<prefix>XXXXXX; throws std::runtime_error when it cannot be made.
    explicit ScratchDirectory(const std::string& prefix = "zavi-test-");
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace zavi::testing
