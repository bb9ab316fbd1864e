/*
 * Each constructor opens a non-blocking descriptor that stays open for the object's life, and a
 * query reads from it whatever has arrived. Reading consumes the bytes.
 */
#include "support/catching_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace zavi::testing {

namespace {

bool readsAnything(int fd) {
    std::array<char, 64> buffer{};
    // With nothing waiting, read gives -1, or 0 at a FIFO without a writer; both count as nothing
    // caught.
    return ::read(fd, buffer.data(), buffer.size()) > 0;
}

}  // namespace

CatchingFifo::CatchingFifo(const std::filesystem::path& path) : path_(path.string()) {
    // Without O_NONBLOCK this open would wait until some program opened the FIFO for writing.
    if (::mkfifo(path_.c_str(), 0666) != 0 ||
        (reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK)) < 0) {
        throw std::runtime_error("cannot make the FIFO " + path_);
    }
}

CatchingFifo::~CatchingFifo() {
    ::close(reader_);
}

bool CatchingFifo::caughtBytes() const {
    return readsAnything(reader_);
}

CatchingTerminal::CatchingTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::fcntl(master_, F_SETFL, O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    // ptsname returns a static buffer, so the name is copied at once.
    path_ = ::ptsname(master_);
    keptOpen_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    if (keptOpen_ < 0) {
        throw std::runtime_error("cannot open " + path_);
    }
}

CatchingTerminal::~CatchingTerminal() {
    ::close(keptOpen_);
    ::close(master_);
}

bool CatchingTerminal::caughtBytes() const {
    return readsAnything(master_);
}

}  // namespace zavi::testing
