// The web page of the board: one self-contained HTML file that shows the
// bulletin as the colour bulletin shows it on a caller's screen.
//
// The page holds its style sheet and nothing else: no script, no image, no
// font or anything else fetched from anywhere (its content security policy
// forbids all of it). The frame and the rows stand in a monospace block,
// one line element per bulletin line, with the characters in the columns of
// the bulletin; code page 437 is written as Unicode. The colours are those
// the bulletin's SGR sequences give on a VGA text screen: ZAVI.CFG's codes,
// carried from element to element as a terminal carries them, bright and
// blink included. Every text from the host's and the sysop's files is
// escaped, so that none of it can become markup.
//
// For styling and for tools, each row is
//   <div class="row caller" id="node-N"> or <div class="row free[ refused]" id="node-N">
// with one <span> per column: name, from, is, node, bps, last in a caller
// row; words, text, node in a row without a caller.
#pragma once

#include <optional>
#include <string>

#include "web/web_board.h"

namespace zavi {

struct PageOptions {
    // The page reloads itself after this many seconds (a meta refresh).
    std::optional<int> refreshSeconds;
};

// The whole page, UTF-8.
std::string htmlPage(const WebBoard& board, const PageOptions& options);

}  // namespace zavi
