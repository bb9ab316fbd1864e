// The board as a JSON document, for tools and for pages that draw the list
// themselves. The layout (given in zavi-web(1) too):
//
//   {
//     "board": "The Lighthouse BBS",
//     "made": "2026-12-22T13:05:09+01:00",
//     "lastField": "calls",                      or "securityLevel"
//     "nodeCount": 3,                            the number of objects in "nodes"
//     "nodes": [
//       {"node": 1, "caller": true, "name": "...", "city": "...", "activity": "Logging On",
//        "activityKnown": true, "speed": "28800E", "calls": 412, "newCaller": false},
//       {"node": 2, "caller": true, ..., "securityLevel": 100},     with "lastField"
//       "securityLevel"
//       {"node": 3, "caller": false, "refused": false, "text": "Free for a caller"}
//     ]
//   }
//
// Texts are the rows' texts as the bulletin shows them, without the blanks
// that fill their columns: code page 437 as UTF-8, control characters
// escaped. "speed" is the speed file's text (a trailing blank or "E" as the
// generator records it; empty when the node's speed file could not be read);
// "activity" the Is column's text, the error text when "activityKnown" is
// false; "text" the node's no-caller text or, when "refused", the refusal.
#pragma once

#include <string>

#include "web/web_board.h"

namespace zavi {

// The whole document, UTF-8, ending with a line end.
std::string jsonDocument(const WebBoard& board);

}  // namespace zavi
