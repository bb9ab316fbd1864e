// The text of a web page that zavi-web wrote, line element by line element,
// as a browser would show it, for tests that compare it with a bulletin.
#pragma once

#include <string>
#include <vector>

namespace zavi::testing {

// A cell of a row or a column header: its classes and the text it shows.
struct PageCell {
    std::string classes;
    std::string text;  // UTF-8
    int columns = 1;   // the columns it spans
};

// One line element of the page (the header, a rule, the titles, a row, the
// version line): its element, classes, the node of a row (0 for the
// frame), the text it shows and, for the titles and the rows, its cells.
struct PageLine {
    std::string element;  // "h1", "div", "tr", ...
    std::string classes;
    int node = 0;
    std::string text;  // UTF-8, the cells' texts one after another
    std::vector<PageCell> cells;
    bool hidden = false;  // aria-hidden: not for screen readers
};

// The line elements of the page, in order.
std::vector<PageLine> pageLines(const std::string& html);

// The text a fragment of HTML shows: tags taken away, the character
// references of the five escaped characters resolved.
std::string shownText(const std::string& html);

// What a fragment of HTML gives a screen reader: its text without what is
// inside elements marked aria-hidden.
std::string spokenText(const std::string& html);

}  // namespace zavi::testing
