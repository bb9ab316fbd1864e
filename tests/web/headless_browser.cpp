/*
 * Drives a headless Chromium over two pipes: JSON commands go out on one, answers and events come
 * back on the other, and a zero byte ends each message. A call numbers its command, then reads
 * until the answer with that number arrives; whatever else comes in meanwhile is kept in the event
 * list, which a wait for an event searches before it reads on. A tab attaches to a page of its own
 * and sends its calls through the browser with its session id.
 */
#include "headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace zavi::testing {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A non-empty ZAVI_CHROMIUM wins and is returned without a check. Otherwise the first directory of
// PATH with an executable of either name decides.
std::optional<std::string> findChromium() {
    if (const char* setting = std::getenv("ZAVI_CHROMIUM"); setting && *setting) {
        return std::string(setting);
    }
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // "a::b" gives "a", then an empty entry, then "b"; the empty one stands for the current
        // directory.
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

// The profile directory must exist already, since the log is opened in it. A browser that fails to
// start is not noticed here: the child exits with 127.
HeadlessBrowser::HeadlessBrowser(const std::string& chromium, const fs::path& profile) {
    int commands[2];
    int answers[2];
    // Close-on-exec keeps the original pipe ends out of the browser, which gets only the copies
    // made for it below.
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
                                          "--hide-scrollbars",
                                          "--user-data-dir=" + profile.string(),
                                          "--remote-debugging-pipe",
                                          "about:blank"};
    if (::geteuid() == 0) {
        // Chromium's sandbox refuses to run as root.
        arguments.insert(arguments.end() - 1, "--no-sandbox");
    }
    // These pointers reach into the strings of the arguments, which must not change from here on.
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
        // The copies dup2 makes stay open across execv. With --remote-debugging-pipe the browser
        // reads commands from descriptor 3 and writes answers to 4.
        if (out < 0 || in < 0 || reads < 0 || writes < 0 || ::dup2(in, 0) < 0 ||
            ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::dup2(reads, 3) < 0 ||
            ::dup2(writes, 4) < 0) {
            ::_exit(127);
        }
        ::close(reads);
        ::close(writes);
        // A blocked signal stays blocked across fork and execv, so the browser starts with an
        // empty mask.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    // With the child's ends closed in this process, a read reports the end once the browser has
    // gone.
    toBrowser_ = commands[1];
    fromBrowser_ = answers[0];
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
}

// Asks the browser to close without waiting for the answer, gives it five seconds, then kills it.
// Either way waitpid collects the child, so no zombie remains.
HeadlessBrowser::~HeadlessBrowser() {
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

// An error answer becomes an exception that names the method.
json HeadlessBrowser::call(const std::string& method, const json& params,
                           const std::string& session) {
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

// The event found stays in the list, so a second wait for the same method returns the same one at
// once. Remove old events first where a fresh one is meant, as BrowserTab::open does.
json HeadlessBrowser::waitForEvent(const std::string& method) {
    for (const json& event : events) {
        if (event.value("method", "") == method) {
            return event;
        }
    }
    // The time limit in next() starts anew with each message, so other events coming in prolong
    // this wait.
    for (;;) {
        json message = next();
        events.push_back(message);
        if (message.value("method", "") == method) {
            return message;
        }
    }
}

int HeadlessBrowser::send(const std::string& method, const json& params,
                          const std::string& session) {
    json message = {{"id", nextId_}, {"method", method}, {"params", params}};
    if (!session.empty()) {
        message["sessionId"] = session;
    }
    std::string bytes = message.dump();
    bytes.push_back('\0');
    // A write to a pipe may take only part of a long message.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(toBrowser_, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            throw std::runtime_error("the browser stopped reading");
        }
        done += static_cast<std::size_t>(put);
    }
    return nextId_++;
}

// One read may bring several messages or part of one. After {"id":1}, a zero byte and {"me, the
// first is returned and {"me stays in the buffer for the next call.
json HeadlessBrowser::next() {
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
        // The time left is checked first because poll takes a negative timeout as no limit.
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

BrowserTab::BrowserTab(HeadlessBrowser& browser, int width, int height) : browser(browser) {
    const std::string target =
        browser.call("Target.createTarget", {{"url", "about:blank"}})["targetId"];
    // A flat session shares the browser's connection and is told apart by the sessionId that
    // send() puts beside the method.
    session = browser.call("Target.attachToTarget",
                           {{"targetId", target}, {"flatten", true}})["sessionId"];
    call("Page.enable");
    call("Network.enable");
    call("Runtime.enable");
    // A width of 390 is laid out as a phone, 1280 as a desktop.
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", width < 500}});
}

void BrowserTab::open(const std::string& url) {
    // This must come before the navigation: the new load event may arrive while the call awaits
    // its answer, and clearing afterwards would lose it.
    std::erase_if(browser.events, [](const json& event) {
        return event.value("method", "") == "Page.loadEventFired";
    });
    call("Page.navigate", {{"url", url}});
    browser.waitForEvent("Page.loadEventFired");
}

// A promise is awaited, and a script exception is thrown on as a runtime_error. A result without a
// value, such as undefined, comes back as null.
json BrowserTab::evaluate(const std::string& expression) {
    const json result =
        call("Runtime.evaluate",
             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (result.contains("exceptionDetails")) {
        throw std::runtime_error(expression + ": " + result["exceptionDetails"].dump());
    }
    return result["result"].value("value", json());
}

// The expression must give true itself; 1 does not count. It is tried at least once, even with
// zero seconds.
bool BrowserTab::waitUntil(const std::string& expression, int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    // While a page loads, what the expression asks for may not be there yet.
    auto holds = [&] {
        try {
            return evaluate(expression) == true;
        } catch (const std::runtime_error&) {
            return false;
        }
    };
    while (!holds()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

json BrowserTab::call(const std::string& method, const json& params) {
    return browser.call(method, params, session);
}

}  // namespace zavi::testing
