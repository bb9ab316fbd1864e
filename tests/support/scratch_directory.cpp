/*
 * Makes a uniquely named directory with mkdtemp and removes its whole tree on destruction.
 */
#include "support/scratch_directory.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace zavi::testing {

ScratchDirectory::ScratchDirectory(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a directory " + pattern);
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    // A destructor must not throw, so a failed removal is passed over.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace zavi::testing
