#include "generator/progress_screen.h"

#include <string>

#include "common/version.h"
#include "platform/cp437.h"
#include "platform/terminal_charset.h"

namespace zavi {

namespace {

// The panes inside the progress window, on row 6.
constexpr int kPaneRow = 6;
// Both ends are inclusive: 34 cells on the left, 35 on the right, all inside the box drawn by
// setUpProgressScreen, so clearing a pane never erases a border.
constexpr int kLeftPaneFirst = 4;
constexpr int kLeftPaneLast = 37;
constexpr int kRightPaneFirst = 43;
constexpr int kRightPaneLast = 77;

// The count must not be negative: the cast would make -1 a huge size and the string constructor
// would throw.
std::string repeat(char c, int count) {
    return std::string(static_cast<std::size_t>(count), c);
}

void useLeftPane(TextScreen& screen) {
    screen.setWindow(kLeftPaneFirst, kPaneRow, kLeftPaneLast, kPaneRow);
}

void useRightPane(TextScreen& screen) {
    screen.setWindow(kRightPaneFirst, kPaneRow, kRightPaneLast, kPaneRow);
}

void clearLeftPane(TextScreen& screen) {
    useLeftPane(screen);
    screen.setAttribute(kPaneAttribute);
    screen.clearWindow();
}

void drawStepMessage(TextScreen& screen, std::string_view text) {
    clearLeftPane(screen);
    screen.write(text);
}

void drawNodeMessage(TextScreen& screen, int nodeNumber) {
    useRightPane(screen);
    screen.setAttribute(kPaneAttribute);
    screen.clearWindow();
    screen.write("Writing results for Node " + std::to_string(nodeNumber) + ".");
    useLeftPane(screen);
}

// Whether the screen is drawn at all: outside a terminal nothing of it is
// sent, so nothing of it need be made either.
bool drawn(const ProgressScreen& progress) {
    return progress.screen->active();
}

// The updates held back, drawn as they would have been one after another:
// each pane as the last of them left it, the cursor where the last left it.
void drawHeld(ProgressScreen& progress) {
    HeldPanes& held = progress.held;
    if (held.node) {
        drawNodeMessage(*progress.screen, held.nodeNumber);
    }
    if (held.step) {
        drawStepMessage(*progress.screen, held.stepText);
    }
    if ((held.node || held.step) && !held.cursorAfterStep) {
        useLeftPane(*progress.screen);
    }
    held = HeldPanes{};
}

// Sends the screen as it stands.
void send(ProgressScreen& progress) {
    drawHeld(progress);
    progress.sentAt = progress.platform.steadyMilliseconds();
    progress.screen->flush();
}

// In the rows, sends the screen once a frame's time has passed since it was
// last sent.
void sendWhenDue(ProgressScreen& progress) {
    if (progress.platform.steadyMilliseconds() - progress.sentAt >= kRowFrameMilliseconds) {
        send(progress);
    }
}

}  // namespace

void setUpProgressScreen(ProgressScreen& progress) {
    if (!drawn(progress)) {
        return;
    }
    TextScreen& screen = *progress.screen;
    screen.resetWindow();
    screen.setNormalAttribute();
    screen.clearWindow();

    screen.setAttribute(kTitleAttribute);
    screen.moveTo(1, 1);
    screen.write(repeat(' ', 32) + glyph::kPhi + " ZAVI " + generatorVersionText() + " " +
                 glyph::kPhi + repeat(' ', 32));

    using namespace glyph;
    screen.setAttribute(kBoxAttribute);
    screen.moveTo(1, 5);
    screen.write(std::string(" ") + kTopLeft + repeat(kHorizontal, 29) + "[ Progress Window ]" +
                 repeat(kHorizontal, 27) + kTopRight + " ");
    screen.moveTo(1, 6);
    screen.write(std::string(" ") + kDoubleVertical + repeat(' ', 38) + kVertical +
                 repeat(' ', 36) + kDoubleVertical + " ");
    screen.moveTo(1, 7);
    screen.write(std::string(" ") + kBottomLeft + repeat(kHorizontal, 38) + kBottomTee +
                 repeat(kHorizontal, 36) + kBottomRight + " ");

    clearLeftPane(screen);
    send(progress);
}

void ProgressScreen::stepMessage(std::string_view text) {
    if (!drawn(*this)) {
        return;
    }
    if (!inRows) {
        drawStepMessage(*screen, text);
        send(*this);
        return;
    }
    held.step = true;
    held.stepText = text;
    held.cursorAfterStep = true;
    sendWhenDue(*this);
}

void ProgressScreen::clearStep() {
    stepMessage(std::string_view());
}

void ProgressScreen::nodeMessage(int nodeNumber) {
    if (!drawn(*this)) {
        return;
    }
    if (!inRows) {
        drawNodeMessage(*screen, nodeNumber);
        send(*this);
        return;
    }
    held.node = true;
    held.nodeNumber = nodeNumber;
    held.cursorAfterStep = false;
    sendWhenDue(*this);
}

void prepareDone(ProgressScreen& progress) {
    if (!drawn(progress)) {
        return;
    }
    TextScreen& screen = *progress.screen;
    screen.setAttribute(kDoneAttribute);
    useRightPane(screen);
    screen.clearWindow();
    send(progress);
}

void showDone(ProgressScreen& progress) {
    if (!drawn(progress)) {
        return;
    }
    progress.screen->write("Done!");
    send(progress);
}

// The line ends only move the cursor below the box; without a screen they
// would be empty lines in a log, so they too are sent only to a terminal.
void restoreScreen(ProgressScreen& progress, int lineEnds) {
    if (!drawn(progress)) {
        return;
    }
    TextScreen& screen = *progress.screen;
    screen.resetWindow();
    screen.setNormalAttribute();
    screen.writeText(repeat('\n', lineEnds));
    send(progress);
}

// A control byte in a console text can only have come from the file, the
// variable or the path it quotes, and is shown as a stand-in
// (visibleControls); the log keeps such bytes as they are.
void ProgressScreen::consoleText(std::string_view text) {
    // What the rows held back is drawn first: the text goes where the cursor
    // then stands.
    drawHeld(*this);
    screen->writeText(visibleControls(text));
    send(*this);
}

void ProgressScreen::rowsStarted() {
    inRows = true;
}

// The last row's screen is shown, whatever the pace held back.
void ProgressScreen::rowsFinished() {
    inRows = false;
    if (drawn(*this)) {
        send(*this);
    }
}

}  // namespace zavi
