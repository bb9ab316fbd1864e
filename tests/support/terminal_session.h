// Runs a real program in a pseudo-terminal (80 by 25 unless told otherwise),
// types keys into it and reads its screen through VtScreen.
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vt_screen.h"

namespace zavi::testing {

struct SessionOptions {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::string workingDirectory;   // "" keeps the test's own
    // "NAME=value" added to (or replacing in) the test's environment, "NAME"
    // alone removed from it. TERM is xterm-256color and LANG and LC_ALL are
    // C.UTF-8 unless named here.
    std::vector<std::string> environment;
    int rows = 25;
    int columns = 80;
    // Runs the program in a process group of its own, in the terminal's
    // foreground, below a session leader that only waits for it, as a shell
    // with job control does. Only then does a stop signal really stop it.
    bool ownProcessGroup = false;
};

class TerminalSession {
  public:
    explicit TerminalSession(const SessionOptions& options);
    ~TerminalSession();  // ends the program if it still runs
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Types bytes as if on the keyboard.
    void send(std::string_view bytes);
    // Reads output until the screen shows `utf8` somewhere; false after `timeout`.
    bool waitForText(std::string_view utf8,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads output until the program has ended; its exit code, 128 + signal
    // when a signal ended it, or -1 after `timeout`.
    int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Reads output for `duration`, for screens that settle without a marker.
    void settle(std::chrono::milliseconds duration = std::chrono::milliseconds(200));
    // Reads output until `condition` holds; false after `timeout`.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The terminal's modes as the program's side has them, read from ours.
    termios modes() const;
    // The terminal's foreground process group: the program's.
    int foregroundGroup() const;
    // Sends a signal to the foreground process group, as the terminal does
    // for Ctrl-C or Ctrl-Z.
    void signalForeground(int signalNumber) const;

    const VtScreen& screen() const { return screen_; }
    // Everything the program wrote to the terminal so far.
    const std::string& output() const { return output_; }
    // True once the program has ended and its exit code is known.
    bool exited() const { return exited_; }

  private:
    // Waits up to `timeout` for output and takes what is there; false when
    // nothing came (timeout, or the terminal has closed).
    bool pump(std::chrono::milliseconds timeout);
    void reap(bool block);

    VtScreen screen_;
    std::string output_;
    int master_ = -1;
    int pid_ = -1;
    int exitCode_ = -1;
    bool exited_ = false;
    bool closed_ = false;  // the program's side of the terminal has closed
};

}  // namespace zavi::testing
