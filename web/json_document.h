// The board as a JSON document, for tools and for pages that draw the list
// themselves. Version 1 of its layout, given in zavi-web(1) too:
//
//   {
//     "version": 1,
//     "board": "The Lighthouse BBS",
//     "made": "2026-12-22T13:05:09+01:00",
//     "lastFieldKind": "calls",                  or "securityLevel"
//     "nodeCount": 3,                            the number of objects in "nodes"
//     "nodesInUse": 1,                           of them, those with a caller
//     "nodes": [
//       {"node": 1, "caller": true, "name": "...", "city": "...",
//        "activity": "Logging On", "activityKnown": true,
//        "speed": {"bitsPerSecond": 28800, "errorCorrection": true, "local": false,
//                  "text": "28800E"},
//        "lastField": {"kind": "calls", "value": 0, "text": "New!"}},
//       {"node": 2, "caller": false, "refused": false, "text": "Free for a caller"},
//       {"node": 3, "caller": false, "refused": true,
//        "text": "You do not have access to this node."}
//     ]
//   }
//
// The keys are the same on every board: a caller's object always has the
// ones of node 1 above, a free node's those of node 2, whatever ZAVI.CFG
// chooses for the last column ("kind" says which; "text" is what the
// bulletin shows there, "New!" for a caller without calls).
//
// Texts are the rows' texts as the bulletin shows them, without the blanks
// that fill their columns: code page 437 as UTF-8, control characters
// escaped; a text of blanks alone is empty. A no-caller text is given as
// the page shows it: without the colour codes the sysop may have put in it,
// its other control bytes as blanks. "speed" reads the
// speed file's text (kept in "text" as the generator recorded it): the
// speed in bits per second (null for a local caller or a text that is no
// speed), whether the connection corrects errors (the suffix E) and whether
// the caller is at the console. Nothing is in it that the bulletin would not
// show to a caller of the viewer's level.
#pragma once

#include <string>

#include "web/web_board.h"

namespace zavi {

// The version of the layout, the document's "version".
inline constexpr int kJsonVersion = 1;

// The whole document, UTF-8, ending with a line end.
std::string jsonDocument(const WebBoard& board);

}  // namespace zavi
