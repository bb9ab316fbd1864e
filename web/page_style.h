// The part of the block's style sheet that is the same for every board,
// web/page_style.css, which the build makes into code without its comments
// (cmake/built_in_text.cpp.in).
#pragma once

#include <string_view>

namespace zavi {

extern const std::string_view kPageStyle;
extern const std::string_view kPageStyleSha256;

}  // namespace zavi
