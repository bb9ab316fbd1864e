// What the steps of a run tell while they work, in the manner of ninja's
// Status: the readers and writers of a run call this interface and never
// draw anything themselves. The generator's progress screen
// (generator/progress_screen.h) shows it; NoProgress drops it, for rows read
// for another output (zavi-web reads the board so).
#pragma once

#include <string_view>

namespace zavi {

// The step message of the last column's choice, which both the header's
// column titles and every caller row make.
inline constexpr std::string_view kLastFieldStepMessage = "Checking Sec or Times.";

class Progress {
  public:
    virtual ~Progress() = default;
    // A step message: the text replaces whatever the step pane showed.
    virtual void stepMessage(std::string_view text) = 0;
    // The step pane is emptied.
    virtual void clearStep() = 0;
    // The node message: "Writing results for Node %d.".
    virtual void nodeMessage(int nodeNumber) = 0;
    // A standard-output text (code page 437, "\n" a line end): what a trouble
    // that does not end the run says, such as a speed file that cannot be
    // opened.
    virtual void consoleText(std::string_view text) = 0;
    // The node rows are read between these two calls: there one update
    // follows another within microseconds, thousands a second.
    virtual void rowsStarted() {}
    virtual void rowsFinished() {}
};

// Progress that nobody is shown.
class NoProgress final : public Progress {
  public:
    void stepMessage(std::string_view) override {}
    void clearStep() override {}
    void nodeMessage(int) override {}
    void consoleText(std::string_view) override {}
};

}  // namespace zavi
