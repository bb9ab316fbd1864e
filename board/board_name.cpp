#include "board/board_name.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/locale_text.h"

namespace zavi {

namespace {

// Stands for a character that code page 437 lacks. No board name may hold
// it, as it is a control character.
constexpr char kUnconvertible = '\0';

}  // namespace

std::optional<std::string> boardNameFromUtf8(std::string_view utf8) {
    if (utf8.find(kUnconvertible) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string name = utf8ToCp437(utf8, kUnconvertible);
    if (name.size() > kBoardNameCharacterLimit ||
        std::any_of(name.begin(), name.end(), isControlByte)) {
        return std::nullopt;
    }
    return name;
}

Result<std::string> takeBoardName(std::string_view builtIn, Platform& platform) {
    std::optional<std::string> value = platform.environment(kBoardNameVariable);
    if (!value || value->empty()) {
        return std::string(builtIn);
    }
    std::optional<std::string> utf8 = localeTextToUtf8(*value);
    std::optional<std::string> name = utf8 ? boardNameFromUtf8(*utf8) : std::nullopt;
    if (!name) {
        return Failure{kBoardNameUnusable, std::string()};
    }
    return *name;
}

}  // namespace zavi
