// Files that take the bytes a program writes to them without being regular
// files, for the tests that a program writes none there: a FIFO that the
// test reads, and a terminal (a pseudo-terminal whose program side the test
// keeps open, so that nothing written to it is lost when the program closes
// it again).
#pragma once

#include <filesystem>
#include <string>

namespace zavi::testing {

class CatchingFifo {
  public:
    // Makes the FIFO at `path` and opens it for reading; throws on failure.
    explicit CatchingFifo(const std::filesystem::path& path);
    ~CatchingFifo();
    CatchingFifo(const CatchingFifo&) = delete;
    CatchingFifo& operator=(const CatchingFifo&) = delete;

    std::string path() const { return path_; }
    // True when anything was written to it since the last call.
    bool caughtBytes() const;

  private:
    std::string path_;
    int reader_ = -1;
};

class CatchingTerminal {
  public:
    // Opens a new pseudo-terminal; throws on failure.
    CatchingTerminal();
    ~CatchingTerminal();
    CatchingTerminal(const CatchingTerminal&) = delete;
    CatchingTerminal& operator=(const CatchingTerminal&) = delete;

    // The terminal's device, /dev/pts/N.
    std::string path() const { return path_; }
    bool caughtBytes() const;

  private:
    std::string path_;
    int master_ = -1;
    int keptOpen_ = -1;
};

}  // namespace zavi::testing
