// The page zavi-web writes, in a real browser: headless Chromium, driven
// through the DevTools protocol over a pipe, loads it from disk and the test
// reads what it shows. The rows' text is the plain bulletin's that the real
// generator writes for the same board; cells have the colours of the
// configured codes; the columns line up; a hostile name is text, no script
// runs and nothing is fetched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/board.h"
#include "support/board_parts.h"
#include "support/program_run.h"
#include "support/test_files.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Chromium: ZAVI_CHROMIUM when set, else chromium or chromium-browser on the PATH.
std::optional<std::string> findChromium() {
    if (const char* setting = std::getenv("ZAVI_CHROMIUM"); setting && *setting) {
        return std::string(setting);
    }
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string directory = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(directory.empty() ? "." : directory) / name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate.string();
            }
        }
    }
    return std::nullopt;
}

// Headless Chromium with a fresh profile, spoken to through the DevTools
// protocol on the pipe of --remote-debugging-pipe: it reads commands from
// its descriptor 3 and writes answers and events to its descriptor 4, each
// message a JSON text ended by a NUL byte.
class HeadlessBrowser {
  public:
    HeadlessBrowser(const std::string& chromium, const fs::path& profile) {
        int commands[2];
        int answers[2];
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        std::vector<std::string> arguments = {chromium,
                                              "--headless",
                                              "--disable-gpu",
                                              "--disable-quic",
                                              "--no-first-run",
                                              "--disable-background-networking",
                                              "--disable-component-update",
                                              "--disable-sync",
                                              "--user-data-dir=" + profile.string(),
                                              "--remote-debugging-pipe",
                                              "about:blank"};
        if (::geteuid() == 0) {
            // Chromium's sandbox refuses to run as root.
            arguments.insert(arguments.end() - 1, "--no-sandbox");
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const std::string log = (profile / "chromium.log").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            // Descriptors 3 and 4 may be the pipes' own: move those out of the way first.
            const int reads = ::fcntl(commands[0], F_DUPFD, 10);
            const int writes = ::fcntl(answers[1], F_DUPFD, 10);
            if (out < 0 || in < 0 || reads < 0 || writes < 0 || ::dup2(in, 0) < 0 ||
                ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::dup2(reads, 3) < 0 ||
                ::dup2(writes, 4) < 0) {
                ::_exit(127);
            }
            ::close(reads);
            ::close(writes);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(commands[0]);
        ::close(answers[1]);
        toBrowser_ = commands[1];
        fromBrowser_ = answers[0];
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
    }

    ~HeadlessBrowser() {
        try {
            send("Browser.close", json::object(), "");
        } catch (const std::exception&) {
        }
        ::close(toBrowser_);
        ::close(fromBrowser_);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            ::usleep(10000);
        }
    }

    // Sends a command and returns its result; the events that come before
    // the answer are kept in `events`.
    json call(const std::string& method, const json& params = json::object(),
              const std::string& session = "") {
        const int id = send(method, params, session);
        for (;;) {
            json message = next();
            if (message.contains("id") && message["id"] == id) {
                if (message.contains("error")) {
                    throw std::runtime_error(method + ": " + message["error"].dump());
                }
                return message["result"];
            }
            events.push_back(std::move(message));
        }
    }

    // Waits for an event of `method`, among those kept or to come.
    json waitForEvent(const std::string& method) {
        for (const json& event : events) {
            if (event.value("method", "") == method) {
                return event;
            }
        }
        for (;;) {
            json message = next();
            events.push_back(message);
            if (message.value("method", "") == method) {
                return message;
            }
        }
    }

    std::vector<json> events;

  private:
    int send(const std::string& method, const json& params, const std::string& session) {
        json message = {{"id", nextId_}, {"method", method}, {"params", params}};
        if (!session.empty()) {
            message["sessionId"] = session;
        }
        std::string bytes = message.dump();
        bytes.push_back('\0');
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t put = ::write(toBrowser_, bytes.data() + done, bytes.size() - done);
            if (put <= 0) {
                throw std::runtime_error("the browser stopped reading");
            }
            done += static_cast<std::size_t>(put);
        }
        return nextId_++;
    }

    json next() {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        for (;;) {
            const std::size_t end = buffer_.find('\0');
            if (end != std::string::npos) {
                json message = json::parse(buffer_.substr(0, end));
                buffer_.erase(0, end + 1);
                return message;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd ready{fromBrowser_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                throw std::runtime_error("no answer from the browser within 30 seconds");
            }
            char chunk[65536];
            const ssize_t got = ::read(fromBrowser_, chunk, sizeof chunk);
            if (got <= 0) {
                throw std::runtime_error("the browser closed its pipe");
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    int nextId_ = 1;
    std::string buffer_;
};

// A board whose colours are all different, with a hostile caller, a hostile
// no-caller text, an unknown activity and a refused node.
Board sampleBoard() {
    Board board;
    board.flagsLine = "YNT";
    board.dropSecurityLevel = "0";
    // Codes of at most four characters, as ZAVI.CFG holds them.
    board.colours = ColourSet{{"1;33", "1;34", "1;37", "1;36", "0;33", "1;32", "44", "35", "0;41"}};
    board.users = {person("Marcus Holloway", "Springfield, IL", 100, 412),
                   person("<script>alert(1)</script>", "<img src=x onerror=alert(2)>", 10, 0),
                   person("Ada Lovelace", "London, England", 90, 256)};
    board.nodes = {callerNode(0, 'L', "14400 \r\n"), callerNode(1, 'D', "28800E\r\n"),
                   emptyNode("<script>alert(3)</script> & \"friends\""),
                   emptyNode("Sysop's node - back at nine", "50"),
                   callerNode(2, '?', "Local \r\n")};
    return board;
}

std::string rgb(int r, int g, int b) {
    return "rgb(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

TEST(Browser, ShowsTheBulletinsRowsInTheirColoursAndRunsNothing) {
    const std::optional<std::string> chromium = findChromium();
    if (!chromium) {
        GTEST_SKIP() << "Chromium is not installed: `make test` installs the Debian package "
                        "chromium when run as root; or set ZAVI_CHROMIUM to a Chromium binary";
    }
    TemporaryRoot root;
    const fs::path config = layOutBoard(sampleBoard(), root.path());
    // The plain bulletin the real generator writes for a caller of level 0.
    installCopy(builtProgram("zavi"), root.path() / "bin" / "zavi");
    const ProgramOutcome generator = runProgram(
        ProgramRun{{(root.path() / "bin" / "zavi").string()}, (root.path() / "host").string(), {}});
    ASSERT_EQ(generator.exitCode, 0);
    const std::vector<std::string> bulletin =
        linesOf(readFileBytes(root.path() / "display" / "SFNOD1.BBS").value_or(""));
    ASSERT_EQ(bulletin.size(), 11u);

    const fs::path page = root.path() / "site" / "who.html";
    fs::create_directories(page.parent_path());
    const ProgramOutcome web = runProgram(ProgramRun{
        {builtProgram("zavi-web").string(), "--config", config.string(), "--html", page.string()},
        "",
        {}});
    ASSERT_EQ(web.exitCode, 0) << web.errors;

    const fs::path profile = root.path() / "profile";
    fs::create_directories(profile);
    HeadlessBrowser browser(*chromium, profile);
    const std::string target =
        browser.call("Target.createTarget", {{"url", "about:blank"}})["targetId"];
    const std::string session = browser.call(
        "Target.attachToTarget", {{"targetId", target}, {"flatten", true}})["sessionId"];
    browser.call("Page.enable", json::object(), session);
    browser.call("Network.enable", json::object(), session);
    // The page's own policy forbids scripts; it is set aside here so that
    // only the escaping stands between a hostile name and a running script.
    browser.call("Page.setBypassCSP", {{"enabled", true}}, session);
    const std::string url = "file://" + page.string();
    browser.call("Page.navigate", {{"url", url}}, session);
    browser.waitForEvent("Page.loadEventFired");

    auto evaluate = [&](const std::string& expression) {
        const json result = browser.call(
            "Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, session);
        if (result.contains("exceptionDetails")) {
            throw std::runtime_error(expression + ": " + result["exceptionDetails"].dump());
        }
        return result["result"].value("value", json());
    };

    // Each row shows the plain bulletin's row, character for character.
    const json rows =
        evaluate("Array.from(document.querySelectorAll('.row')).map(r => [r.id, r.innerText])");
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        std::string line = bulletin[4 + index];
        line.resize(line.size() - 2);  // CR LF
        EXPECT_EQ(rows[index][0], "node-" + std::to_string(index + 1));
        EXPECT_EQ(rows[index][1], cp437ToUtf8(line));
    }
    EXPECT_EQ(evaluate("document.querySelector('#node-2 .name').innerText"),
              "<script>alert(1)</scr");
    const std::string hostileText = "<script>alert(3)</script> & \"friends\"";
    EXPECT_EQ(evaluate("document.querySelector('#node-3 .text').innerText"),
              hostileText + std::string(40 - hostileText.size(), ' '));
    EXPECT_EQ(evaluate("document.title"), "Who is logged on this BBS now?");

    // Nothing ran: no script element, no dialog; nothing was fetched but the page.
    EXPECT_EQ(evaluate("document.scripts.length + document.images.length"), 0);
    for (const json& event : browser.events) {
        const std::string method = event.value("method", "");
        EXPECT_NE(method, "Page.javascriptDialogOpening") << event.dump();
        if (method == "Network.requestWillBeSent") {
            EXPECT_EQ(event["params"]["request"]["url"], url);
        }
    }

    // The cells in the colours of the configured codes on the VGA palette,
    // each code changing only what it names: the node's "44" keeps the bright
    // green of the activity before it, the speed's "35" the brightness and
    // the blue background.
    auto style = [&](const std::string& cell, const std::string& property) {
        return evaluate("getComputedStyle(document.querySelector('" + cell + "'))." + property);
    };
    EXPECT_EQ(style("#node-1 .name", "color"), rgb(85, 255, 255));
    EXPECT_EQ(style("#node-1 .from", "color"), rgb(170, 85, 0));
    EXPECT_EQ(style("#node-1 .is", "color"), rgb(85, 255, 85));
    EXPECT_EQ(style("#node-1 .node", "color"), rgb(85, 255, 85));
    EXPECT_EQ(style("#node-1 .node", "backgroundColor"), rgb(0, 0, 170));
    EXPECT_EQ(style("#node-1 .bps", "color"), rgb(255, 85, 255));
    EXPECT_EQ(style("#node-1 .bps", "backgroundColor"), rgb(0, 0, 170));
    EXPECT_EQ(style("#node-1 .last", "color"), rgb(170, 170, 170));
    EXPECT_EQ(style("#node-1 .last", "backgroundColor"), rgb(170, 0, 0));
    EXPECT_EQ(style("#node-3 .text", "color"), rgb(170, 170, 170));
    EXPECT_EQ(style(".line.header span", "color"), rgb(255, 255, 85));
    // The unknown activity blinks.
    EXPECT_EQ(style("#node-5 .is", "animationName"), "blink");
    EXPECT_EQ(style("#node-5 .name", "animationName"), "none");

    // The columns line up: every row's node column starts at the same place,
    // 63 characters in, and a rule of 79 box-drawing characters is as wide
    // as 79 letters.
    const json layout = evaluate(R"js((() => {
        const rows = Array.from(document.querySelectorAll('.row'));
        const name = document.querySelector('#node-1 .name').getBoundingClientRect();
        return {
            character: name.width / 21,
            nodes: rows.map(r => r.querySelector('.node').getBoundingClientRect().left -
                                 r.getBoundingClientRect().left),
            rule: document.querySelector('.line.rule span').getBoundingClientRect().width
        };
    })())js");
    const double character = layout["character"];
    ASSERT_GT(character, 1.0);
    for (const json& node : layout["nodes"]) {
        EXPECT_NEAR(node.get<double>(), 63 * character, 0.5);
    }
    EXPECT_NEAR(layout["rule"].get<double>(), 79 * character, 0.5);
}

}  // namespace
}  // namespace zavi::testing
