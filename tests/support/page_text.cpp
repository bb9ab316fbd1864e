#include "support/page_text.h"

#include <regex>
#include <sstream>
#include <string_view>
#include <utility>

namespace zavi::testing {

std::string shownText(const std::string& html) {
    static const std::regex kTag("<[^>]*>");
    const std::string marked = std::regex_replace(html, kTag, "");
    static const std::pair<std::string_view, char> kReferences[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}};
    std::string text;
    for (std::size_t at = 0; at < marked.size();) {
        bool resolved = false;
        for (const auto& [reference, character] : kReferences) {
            if (std::string_view(marked).substr(at).starts_with(reference)) {
                text += character;
                at += reference.size();
                resolved = true;
                break;
            }
        }
        if (!resolved) {
            text += marked[at++];
        }
    }
    return text;
}

std::vector<PageLine> pageLines(const std::string& html) {
    // Each line element stands on a line of its own.
    static const std::regex kLine(
        R"re(^<(h1|div) class="((?:line|row)[^"]*)"(?: id="node-([0-9]+)")?>(.*)</(?:h1|div)>$)re");
    std::vector<PageLine> lines;
    std::istringstream in(html);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_match(line, match, kLine)) {
            lines.push_back(PageLine{match[2], match[3].matched ? std::stoi(match[3]) : 0,
                                     shownText(match[4])});
        }
    }
    return lines;
}

}  // namespace zavi::testing
