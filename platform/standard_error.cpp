/*
 * Hands the bytes to posix::writeAll for the standard error descriptor.
 */
#include "platform/standard_error.h"

#include <unistd.h>

#include "platform/posix_io.h"

namespace zavi {

void writeStandardError(std::string_view bytes) {
    posix::writeAll(STDERR_FILENO, bytes);
}

}  // namespace zavi
