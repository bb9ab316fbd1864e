// The letter case of ASCII letters, the only letters whose case the programs
// change or ignore, as DOS did: a to z and A to Z. Code page 437's own
// letters (0x81 u with diaeresis) stay as they are, and so does every byte
// of UTF-8 beyond ASCII.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace zavi {

constexpr char upperCaseLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Upper-cases the letters a to z and nothing else.
inline std::string upperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), upperCaseLetter);
    return upper;
}

// The two texts are the same but for the letter case of ASCII letters.
inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperCaseLetter(x) == upperCaseLetter(y);
           });
}

}  // namespace zavi
