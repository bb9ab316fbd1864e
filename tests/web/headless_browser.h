// Headless Chromium for the page tests, spoken to through the DevTools
// protocol on a pipe: the browser a visitor has, loading the page zavi-web
// wrote, from disk or from a web server.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavi::testing {

// Chromium: ZAVI_CHROMIUM when set, else chromium or chromium-browser on the PATH.
std::optional<std::string> findChromium();

// Why a test that needs Chromium is skipped when findChromium finds none.
inline constexpr std::string_view kNoChromium =
    "Chromium is not installed: `make test` installs the Debian package chromium when run as "
    "root; or set ZAVI_CHROMIUM to a Chromium binary";

// Headless Chromium with a fresh profile, spoken to through the DevTools
// protocol on the pipe of --remote-debugging-pipe: it reads commands from
// its descriptor 3 and writes answers and events to its descriptor 4, each
// message a JSON text ended by a NUL byte. Root runs it without its sandbox,
// which refuses root.
class HeadlessBrowser {
  public:
    HeadlessBrowser(const std::string& chromium, const std::filesystem::path& profile);
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Sends a command and returns its result; the events that come before
    // the answer are kept in `events`.
    nlohmann::json call(const std::string& method,
                        const nlohmann::json& params = nlohmann::json::object(),
                        const std::string& session = "");
    // Waits for an event of `method`, among those kept or to come.
    nlohmann::json waitForEvent(const std::string& method);

    std::vector<nlohmann::json> events;

  private:
    int send(const std::string& method, const nlohmann::json& params, const std::string& session);
    nlohmann::json next();

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    int nextId_ = 1;
    std::string buffer_;
};

// One tab of the browser, at `width` x `height` CSS pixels (a phone's
// screen below 500 wide), with its page, runtime and network domains on.
class BrowserTab {
  public:
    BrowserTab(HeadlessBrowser& browser, int width, int height);

    // Loads `url` and waits for its load event.
    void open(const std::string& url);
    // The value of a JavaScript expression; an exception thrown is a test
    // failure (std::runtime_error).
    nlohmann::json evaluate(const std::string& expression);
    // Waits until `expression` is true, a tenth of a second at a time (one
    // that throws, as while a page loads, is not yet true); false after
    // `seconds`.
    bool waitUntil(const std::string& expression, int seconds);
    nlohmann::json call(const std::string& method,
                        const nlohmann::json& params = nlohmann::json::object());

    HeadlessBrowser& browser;
    std::string session;
};

}  // namespace zavi::testing
