// The answers an operator types into the real zavicfg running in a
// pseudo-terminal, each typed once the screen shows its question: the steps
// that the tests driving whole setup sessions share.
#pragma once

#include <string>

#include "support/terminal_session.h"

namespace zavi::testing {

// Waits until the screen shows `text`, then types `keys`. A screen that never
// shows it fails the test, with the text waited for and the screen.
void answerWhenShown(TerminalSession& session, const std::string& text, const std::string& keys);

// The fixed settings after the two directories: the node count `nodes`
// typed, clear Y, pause N and last field S, each confirmed; then the colours
// left as they are.
void answerNodeCountAndFlags(TerminalSession& session, const std::string& nodes);

// Node `node`'s no-caller text and private security level typed, and the
// pair confirmed.
void answerNodePair(TerminalSession& session, int node, const std::string& text,
                    const std::string& level);

}  // namespace zavi::testing
