// The web page of the board, and the same list as a fragment for a site's
// own page: the bulletin as the colour bulletin shows it on a caller's
// screen, made for every reader.
//
// The list is a table (with the table roles spelt out, which some browsers
// drop from a table laid out as blocks): column headers, one row
// per node, one cell per column, read in that order. The frame around it (the
// rules, the marks around the header's words and the version) is hidden from
// screen readers. On a screen wide enough for the bulletin's 80 columns the
// cells stand in a monospace block, each in its bulletin columns, in the
// colours the bulletin's SGR sequences give on a VGA screen (ZAVI.CFG's codes
// and those in the sysop's node texts, carried from cell to cell as a
// terminal carries them, bright and blink included); on a narrower one each
// node's fields are stacked, each after its column's title. Sizes are in rem
// and ch, so the reader's font size counts; the page says it is dark
// (color-scheme), and for a reader who asks for more contrast the colours
// below 4.5:1 on black are lifted.
//
// The cells hold their values alone, without the blanks that fill the
// bulletin's columns, for a site's style sheet to lay out as it likes:
//   <tr class="row caller" id="node-N"> or <tr class="row free[ refused]" id="node-N">
// with one <td> per column: name, from, is, node, bps, last in a caller row;
// words, text (spanning From and Is, the columns it stands in), node in a
// row without a caller. The block is <section class="zavi">; every rule of
// its style sheet starts with .zavi. It first sets back what a site's rules
// for elements would reach in it (the text properties handed down, the
// boxes, borders and backgrounds of the elements it is made of), so that a
// site's theme leaves its columns and colours as they are; a site's rules
// written for the block (.zavi .row .name) win as before.
//
// The page holds its style sheet, and a script only when it is live: its
// content security policy lets nothing else run or load but a site's style
// sheet when one is named, and for a live page its script (by its hash) and
// the JSON document it reads. Every text from the host's and the sysop's
// files is escaped, so that none of it can become markup; so is every
// attribute value, the policy's too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "web/web_board.h"

namespace zavi {

// A page that keeps itself current: its script reads the JSON document
// every `seconds` seconds and updates the rows in place.
struct LiveUpdates {
    int seconds = 30;
    std::string jsonUrl;  // the JSON document, relative to the page
};

struct PageOptions {
    // The page reloads itself after this many seconds (a meta refresh).
    std::optional<int> refreshSeconds;
    std::optional<LiveUpdates> live;
    // A site's style sheet, linked after the page's own; one that
    // stylesheetSource accepts.
    std::optional<std::string> stylesheetUrl;
    // Nodes without a caller are left out (the summary still counts them).
    bool hideIdle = false;
    // What the block's ids begin with, for a page that shows more than one
    // block: PREFIX-title, PREFIX-summary and PREFIX-node-N; without one,
    // zavi-title, zavi-summary and node-N. One that isIdPrefix accepts.
    std::optional<std::string> idPrefix;
};

// An id prefix that stands in ids, attributes and style sheets as it is: an
// ASCII letter, then ASCII letters, digits, "-" or "_", at most
// kIdPrefixLimit in all.
inline constexpr std::size_t kIdPrefixLimit = 32;
bool isIdPrefix(std::string_view prefix);

// The whole page, UTF-8.
std::string htmlPage(const WebBoard& board, const PageOptions& options);

// The list alone, for a site that includes it in its own page: the block
// with its style sheet inline, without html, head or body, and without a
// script (live updates are the page's); only `hideIdle` and `idPrefix` of
// the options count.
std::string htmlFragment(const WebBoard& board, const PageOptions& options);

// What a page's content security policy names to let `url` be linked as a
// style sheet: 'self' for a path on the page's own site, the URL without its
// query for an http or https one (or one that starts with "//"). Nothing for
// anything else, or a URL with a blank, a quote, a control character, a
// backslash, "&", "<", ">", ";" or ",", which could change the policy (a
// reference such as "&gt" that the markup turns into another character, a
// ";" or "," that starts another directive) or could not stand in the markup.
std::optional<std::string> stylesheetSource(std::string_view url);

}  // namespace zavi
