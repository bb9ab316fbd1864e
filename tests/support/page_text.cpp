/*
 * Turns HTML into the text it shows by means of regular expressions, not a parser, so it relies on
 * the page's regular layout. pageLines reads the page one input line at a time, takes the start
 * tag apart with attribute and hands the content to shownText. spokenText cuts the hidden spans
 * out first and then shares shownText. Nothing is kept between calls but the compiled patterns.
 */
#include "support/page_text.h"

#include <regex>
#include <sstream>
#include <string_view>
#include <utility>

namespace zavi::testing {

namespace {

// The value of the attribute `name` in a start tag's attributes, or "".
std::string attribute(const std::string& attributes, const std::string& name) {
    std::smatch match;
    // The name must stand first or after a space, so asking for "class" does not find the end of
    // "data-class".
    const std::regex value("(?:^| )" + name + "=\"([^\"]*)\"");
    return std::regex_search(attributes, match, value) ? std::string(match[1]) : std::string();
}

}  // namespace

std::string shownText(const std::string& html) {
    static const std::regex kTag("<[^>]*>");
    // Tags go before the references are resolved: "&lt;b&gt;" must end as the text "<b>", which
    // the other order would take away as a tag.
    const std::string marked = std::regex_replace(html, kTag, "");
    static const std::pair<std::string_view, char> kReferences[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}};
    std::string text;
    // One pass, and what it has written is not read again: "&amp;lt;" becomes "&lt;" and stays so.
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
            // An ampersand that begins none of the five references is copied as it stands.
            text += marked[at++];
        }
    }
    return text;
}

std::string spokenText(const std::string& html) {
    // The page's hidden parts are spans without spans inside.
    static const std::regex kHidden(
        R"re(<span aria-hidden="true">(?:[^<]|<span[^>]*>[^<]*</span>)*</span>)re");
    return shownText(std::regex_replace(html, kHidden, ""));
}

std::vector<PageLine> pageLines(const std::string& html) {
    // Each line element stands on a line of its own.
    static const std::regex kLine(R"re(^<(h1|h2|div|p|tr)( [^>]*)>(.*)</\1>$)re");
    // The lazy match ends a cell at its first closing tag; a greedy one would run on to the row's
    // last cell.
    static const std::regex kCell(R"re(<(td|th)( [^>]*)>(.*?)</\1>)re");
    std::vector<PageLine> lines;
    std::istringstream in(html);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, kLine)) {
            continue;
        }
        const std::string attributes = match[2];
        const std::string classes = attribute(attributes, "class");
        // This tests the beginning of the whole attribute, so the deciding class must be named
        // first.
        if (!classes.starts_with("line") && !classes.starts_with("row")) {
            continue;
        }
        PageLine page;
        page.element = match[1];
        page.classes = classes;
        // A row's id ends in node-N, after a prefix when the page has one.
        const std::string id = attribute(attributes, "id");
        std::smatch node;
        // "x-node-12" gives 12 and "node-3" gives 3; an id of another form, or none, gives 0.
        page.node =
            std::regex_search(id, node, std::regex("(^|-)node-([0-9]+)$")) ? std::stoi(node[2]) : 0;
        page.hidden = attribute(attributes, "aria-hidden") == "true";
        const std::string content = match[3];
        page.text = shownText(content);
        if (page.element == "tr") {
            // The iterator points into `content`, which therefore has to stay unchanged during the
            // loop.
            for (std::sregex_iterator cell(content.begin(), content.end(), kCell), end; cell != end;
                 ++cell) {
                const std::string span = attribute((*cell)[2], "colspan");
                page.cells.push_back(PageCell{attribute((*cell)[2], "class"), shownText((*cell)[3]),
                                              span.empty() ? 1 : std::stoi(span)});
            }
        }
        lines.push_back(std::move(page));
    }
    return lines;
}

}  // namespace zavi::testing
