// The text of a web page that zavi-web wrote, line element by line element,
// as a browser would show it, for tests that compare it with a bulletin.
#pragma once

#include <string>
#include <vector>

namespace zavi::testing {

// One line element of the page (the header, a rule, the titles, a row, the
// version line): its classes, the node of a row (0 for the frame) and the
// text it shows.
struct PageLine {
    std::string classes;
    int node = 0;
    std::string text;  // UTF-8
};

// The line elements of the page, in order.
std::vector<PageLine> pageLines(const std::string& html);

// The text a fragment of HTML shows: tags taken away, the character
// references of the five escaped characters resolved.
std::string shownText(const std::string& html);

}  // namespace zavi::testing
