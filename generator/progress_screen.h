// The generator's progress screen on the local console.
//
//   row 1      title line "φ ZAVI v1.01e φ" in white on blue (0x1F)
//   rows 5-7   the boxed progress window in light grey on red (0x47), with
//              two one-line panes on row 6:
//                left  (columns 4-37)  step messages, light cyan on red (0x4B)
//                right (columns 43-77) node messages and the closing "Done!"
// The panes are text windows; outside a terminal nothing is drawn. It is
// the Progress (progress.h) of a run of the generator.
//
// Each operation below is one update of the screen, and the screen sends
// only what it changes (text_screen.h). An update is shown at once, but for
// those of the node rows: a row's steps follow one another within
// microseconds, faster than any screen shows them or anyone reads them, so
// there the screen is sent at most once every kRowFrameMilliseconds, always
// as it stands after the update that sends it, and once more when the rows
// end. An update held back is only noted (what each pane is to show) and
// drawn when the screen is sent. A wait, a tone or a text on the console
// never comes with an update held back: the rows wait for nothing, and a
// text is sent with what the screen holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "board/progress.h"
#include "platform/text_screen.h"

namespace zavi {

inline constexpr std::uint8_t kTitleAttribute = 0x1F;
inline constexpr std::uint8_t kBoxAttribute = 0x47;
inline constexpr std::uint8_t kPaneAttribute = 0x4B;
inline constexpr std::uint8_t kDoneAttribute = 0xCF;

// While the rows are read, the screen is sent at most this often.
inline constexpr std::int64_t kRowFrameMilliseconds = 40;

// What the panes are to show after the updates held back.
struct HeldPanes {
    bool step = false;  // a step message (or an empty step pane) is held
    std::string stepText;
    bool node = false;  // a node message is held
    int nodeNumber = 0;
    // Where the last update left the cursor: after the step text, or at the
    // start of the step pane.
    bool cursorAfterStep = false;
};

struct ProgressScreen final : Progress {
    explicit ProgressScreen(Platform& platform)
        : platform(platform), screen(platform.openTextScreen()) {}
    Platform& platform;
    std::unique_ptr<TextScreen> screen;  // never null
    bool inRows = false;
    HeldPanes held;
    // On the platform's steady clock: when the screen was last sent.
    std::int64_t sentAt = 0;

    // Progress (progress.h), each call one update of the screen: a step
    // message clears the left pane and writes the text there; the node
    // message clears the right pane, writes "Writing results for Node %d."
    // there and makes the left pane current again; a console text is written
    // in the terminal's own colours, whatever the window's, the window's
    // attribute being set again after it.
    void stepMessage(std::string_view text) override;
    void clearStep() override;
    void nodeMessage(int nodeNumber) override;
    void consoleText(std::string_view text) override;
    void rowsStarted() override;
    void rowsFinished() override;
};

// Clears the screen, draws the title line and the box, and leaves the left
// pane current and cleared in the pane attribute.
void setUpProgressScreen(ProgressScreen& progress);

// Sets the blinking bright white on red attribute and clears the right pane in it.
void prepareDone(ProgressScreen& progress);
// Writes "Done!" into the right pane (after prepareDone).
void showDone(ProgressScreen& progress);

// Makes the whole screen the window again (cursor top-left), returns to the
// normal attribute and writes `lineEnds` line ends to standard output, so that
// the cursor ends at the start of row lineEnds + 1.
void restoreScreen(ProgressScreen& progress, int lineEnds);

}  // namespace zavi
