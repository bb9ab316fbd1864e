/*
 * Plays the operator's part as a fixed series of waits and keystrokes. Each answer is sent only
 * after its question is on the screen, so the calls must follow the order in which the program
 * asks.
 */
#include "support/setup_answers.h"

#include <gtest/gtest.h>

namespace zavi::testing {

void answerWhenShown(TerminalSession& session, const std::string& text, const std::string& keys) {
    // A failed ASSERT leaves only this function: the keys are not sent, but the caller goes on to
    // its next question.
    ASSERT_TRUE(session.waitForText(text)) << "waiting for \"" << text << "\"; the screen shows:\n"
                                           << session.screen().screenText();
    session.send(keys);
}

void answerNodeCountAndFlags(TerminalSession& session, const std::string& nodes) {
    // Typed fields end with Enter; the yes and no answers are sent as single keys.
    answerWhenShown(session, "Enter number of nodes on your BBS:", nodes + "\r");
    answerWhenShown(session, "Number of nodes is: " + nodes, "y");
    answerWhenShown(session, "Do you want the display cleared? [y/n]:", "y");
    answerWhenShown(session, "The display will be cleared: Y", "y");
    answerWhenShown(session, "Do you want the display paused? [y/n]:", "n");
    answerWhenShown(session, "The display will be paused: N", "y");
    answerWhenShown(session, "Please enter your preference. [s/t]:", "s");
    answerWhenShown(session, "<S>ecurity or <T>imes On, you entered: S", "y");
    // Enter alone takes the default, the capital N.
    answerWhenShown(session, "Do you want to re-configure the colors? [y/N]", "\r");
}

void answerNodePair(TerminalSession& session, int node, const std::string& text,
                    const std::string& level) {
    const std::string name = "Node" + std::to_string(node);
    answerWhenShown(session,
                    "Enter message to show for " + name + " when no caller is on:", text + "\r");
    answerWhenShown(session, "Enter private security level for " + name + ":", level + "\r");
    answerWhenShown(session, "Message that will be shown to callers on " + name + " of", "y");
}

}  // namespace zavi::testing
