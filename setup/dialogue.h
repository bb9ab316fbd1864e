// The setup program's dialogue: banner, console-driver question, location of
// the configuration directory, loading or defaults, ZAVI.TMP and the fixed
// settings; then the colour editor and the write-back; the end of run.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "setup/console.h"

namespace zavi {

// Runs the setup program on `platform` from the banner to the farewell or a
// failure; returns the exit code: 0 after the farewell, 1 when a file cannot
// be opened for reading, the input ends early or another setup is running in
// the configuration directory, 255 when a file cannot be created or written.
// The terminal is given back as it was in every case, and the directory's
// lock is released.
int runSetup(Platform& platform);

// The terminal in the dialogue's hands, from the start to every way out:
// single keys, and on every way out the whole screen as scroll region and
// the normal colours again (unless endRun gave them back already), the
// terminal's modes as they were, and the configuration directory's lock
// released.
class DialogueTerminal {
  public:
    explicit DialogueTerminal(SetupConsole& console);
    DialogueTerminal(const DialogueTerminal&) = delete;
    DialogueTerminal& operator=(const DialogueTerminal&) = delete;
    ~DialogueTerminal();

    // The dialogue gave the whole screen back itself.
    void givenBack() { givenBack_ = true; }

  private:
    SetupConsole& console_;
    bool givenBack_ = false;
};

// Draws the banner on rows 1 to 5 and makes rows 6 to 25 the dialogue region.
void drawBanner(SetupConsole& console);

// The end of run: clears the dialogue region, gives the whole screen back
// (every file is closed by then) and says goodbye. Returns the exit code, 0.
int endRun(SetupConsole& console, DialogueTerminal& terminal);

}  // namespace zavi
