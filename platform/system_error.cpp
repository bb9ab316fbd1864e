#include "platform/system_error.h"

namespace zavi {

SystemError platformError(int code) {
    switch (code) {
        case kNotARegularFile:
            return SystemError{code, "Not a regular file"};
        case kLockedByAnotherProgram:
            return SystemError{code, "Locked by another program"};
        case kForeignLink:
            return SystemError{code, "A symbolic link on the way belongs to another user"};
        default:
            break;
    }
    return SystemError{code, "Unknown error " + std::to_string(code)};
}

}  // namespace zavi
