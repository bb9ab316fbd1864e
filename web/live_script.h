// The script of a live page, web/live_page.js, which the build makes into
// code (cmake/built_in_text.cpp.in) together with its SHA-256 digest, by
// which the page's content security policy lets it run.
#pragma once

#include <string_view>

namespace zavi {

extern const std::string_view kLiveScript;
// The digest in hexadecimal, 64 digits.
extern const std::string_view kLiveScriptSha256;

}  // namespace zavi
