// The environment's texts on DOS (platform/locale_text.h): they are in the
// console's code page, 437.
#include "platform/cp437.h"
#include "platform/locale_text.h"

namespace zavi {

std::optional<std::string> localeTextToUtf8(std::string_view text) {
    return cp437ToUtf8(text);
}

}  // namespace zavi
