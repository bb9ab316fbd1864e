// A live page in a real browser: zavi-web --watch --live keeps the files
// of a board current, a small web server serves them, headless Chromium
// shows the page with its own content security policy in force. When the
// host's status file changes, the rows change in place: the scroll position
// and the focus stay, and the rows are exactly those of the page the watch
// wrote for the same data. The pause button stops the updates; when the
// watch has stopped, the page says that its list is out of date.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "headless_browser.h"
#include "http_server.h"
#include "support/board_parts.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Twelve nodes in codes that leave some of the colours to the row before:
// the name's plain yellow keeps the brightness of what came before it, and
// node 4's text sets a blue background that lasts into the next row.
Board liveBoard() {
    Board board;
    board.flagsLine = "YNT";
    board.colours = ColourSet{{"1;33", "1;34", "1;37", "33", "0;36", "1;32", "35", "36", "1;35"}};
    board.users = {person("Marcus Holloway", "Springfield, IL", 100, 412),
                   person("Ellen Ripley", "Nostromo Station", 20, 0),
                   person("Ada Lovelace", "London, England", 90, 256)};
    for (int node = 1; node <= 12; ++node) {
        board.nodes.push_back(emptyNode("Free for a caller"));
    }
    board.nodes[0] = callerNode(0, 'L', "14400 \r\n");
    board.nodes[1] = callerNode(1, 'D', "28800E\r\n");
    board.nodes[3] = emptyNode("Back at \x1B[44mnine");
    return board;
}

// The status file with callers (user index, activity) on the nodes given.
std::string statusFile(const std::vector<std::pair<int, std::pair<std::int16_t, char>>>& callers) {
    std::vector<BoardNode> nodes(12, emptyNode());
    for (const auto& [node, caller] : callers) {
        nodes[static_cast<std::size_t>(node - 1)] =
            callerNode(caller.first, static_cast<std::uint8_t>(caller.second));
    }
    std::string bytes;
    for (const BoardNode& node : nodes) {
        bytes += statusRecordBytes(node);
    }
    return bytes;
}

// Each row as the page holds it, attributes in any order: id, classes, the
// kind of its look and its free text, and each cell's markup. (The numbers
// of the colour states are the page's own: two pages may number them apart.)
constexpr const char* kRows = R"js((root) => Array.from(root.querySelectorAll('tbody tr')).map(r =>
    [r.id, r.className, r.dataset.k[0], r.dataset.text || null,
     Array.from(r.cells, c => c.outerHTML)]))js";

class LivePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chromium = findChromium();
        if (!chromium) {
            GTEST_SKIP() << kNoChromium;
        }
        Board board = liveBoard();
        board.hostDirectory = "host";
        config = layOutBoard(board, root.path());
        fs::create_directories(site());
        fs::create_directories(root.path() / "profile");
    }

    fs::path site() const { return root.path() / "site"; }

    std::unique_ptr<BackgroundProgram> startWatch(std::vector<std::string> options) {
        std::vector<std::string> argv = {builtProgram("zavi-web").string(),
                                         "--watch",
                                         "--live=1",
                                         "--config",
                                         config.string(),
                                         "--html",
                                         (site() / "who.html").string(),
                                         "--json",
                                         (site() / "who.json").string()};
        argv.insert(argv.end(), options.begin(), options.end());
        auto program = std::make_unique<BackgroundProgram>(
            ProgramRun{argv, (root.path() / "host").string(), {}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(site() / "who.json") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return program;
    }

    // Waits until the document on disk says `test` of its nodes.
    bool documentSays(const std::function<bool(const json&)>& test) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            try {
                if (test(json::parse(readFileBytes(site() / "who.json").value_or(""))["nodes"])) {
                    return true;
                }
            } catch (const json::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The rows of the live page and of the page on disk, as a browser reads them.
    std::pair<json, json> rowsNowAndOnDisk(BrowserTab& tab) {
        const json live = tab.evaluate(std::string("(") + kRows + ")(document)");
        const json disk = tab.evaluate(
            std::string("(") + kRows + ")(new DOMParser().parseFromString(" +
            json(readFileBytes(site() / "who.html").value_or("")).dump() + ", 'text/html'))");
        return {live, disk};
    }

    void writeStatus(const std::string& bytes) {
        writeFileBytes(root.path() / "work" / "SFWHOSON.DAT", bytes);
    }

    std::optional<std::string> chromium;
    ScratchDirectory root;
    fs::path config;
};

TEST_F(LivePageTest, RowsChangeInPlaceKeepingScrollAndFocusAndPauseStopsThem) {
    const std::unique_ptr<BackgroundProgram> program = startWatch({});
    HttpServer server(site());
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 300);
    tab.call("Log.enable");
    tab.open(server.url("/who.html"));
    // The script ran, let in by the page's policy: the pause button shows.
    ASSERT_TRUE(tab.waitUntil("!document.querySelector('.pause').hidden", 10));
    tab.evaluate(
        "window.scrollTo(0, 150); document.querySelector('.pause').focus({preventScroll: "
        "true})");
    const json scrolled = tab.evaluate("window.scrollY");
    ASSERT_GT(scrolled.get<double>(), 0);

    // Node 1's caller leaves, node 2's is in a door no longer known, node 5
    // gets a caller after node 4's blue text.
    writeStatus(statusFile({{2, {1, '?'}}, {5, {2, 'T'}}}));
    ASSERT_TRUE(
        tab.waitUntil("document.querySelector('#node-1').className === 'row free' && "
                      "document.querySelector('#node-5').className === 'row caller'",
                      10))
        << program->errorsSoFar();
    EXPECT_EQ(tab.evaluate("window.scrollY"), scrolled);
    EXPECT_EQ(tab.evaluate("document.activeElement === document.querySelector('.pause')"), true);
    const auto [live, disk] = rowsNowAndOnDisk(tab);
    EXPECT_EQ(live, disk);
    EXPECT_EQ(tab.evaluate("document.querySelector('#node-5 .name').textContent"), "Ada Lovelace");
    EXPECT_EQ(tab.evaluate("document.querySelector('.summary').textContent"),
              "2 of 12 nodes in use");

    // Paused, the page stays as it is while the document changes.
    tab.evaluate("document.querySelector('.pause').click()");
    EXPECT_EQ(tab.evaluate("document.querySelector('.pause').textContent"), "Resume updates");
    EXPECT_EQ(tab.evaluate("document.querySelector('.made .state').textContent"),
              " (updates paused)");
    writeStatus(statusFile({{1, {0, 'L'}}}));
    ASSERT_TRUE(documentSays([](const json& nodes) { return nodes[0]["caller"] == true; }));
    // Three of the page's seconds between reads.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(tab.evaluate("document.querySelector('#node-1').className"), "row free");
    tab.evaluate("document.querySelector('.pause').click()");
    EXPECT_TRUE(tab.waitUntil("document.querySelector('#node-1').className === 'row caller'", 10));
    EXPECT_EQ(tab.evaluate("document.querySelector('.made .state').textContent"), "");

    // The watch stops; an hour later its document is out of date.
    program->signal(SIGTERM);
    ASSERT_TRUE(program->waitForExit(std::chrono::seconds(10)));
    std::string document = readFileBytes(site() / "who.json").value_or("");
    const std::size_t made = document.find("\"made\": \"") + 9;
    const std::time_t anHourAgo = std::time(nullptr) - 3600;
    std::tm utc{};
    ::gmtime_r(&anHourAgo, &utc);
    char iso[32];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    document.replace(made, 25, iso);
    writeFileBytes(site() / "who.json", document);
    EXPECT_TRUE(tab.waitUntil(
        "document.querySelector('.made .state').textContent.includes('out of date')", 10));
    EXPECT_EQ(tab.evaluate("document.querySelector('.made time').dateTime"), iso);
    for (const json& event : browser.events) {
        if (event.value("method", "") == "Log.entryAdded") {
            ADD_FAILURE() << event.dump();
        }
    }
}

// With idle nodes left out, a node that gets a caller comes into the list
// in its place, and one whose caller leaves goes out of it; the rows it
// makes have the ids of the page's, with an id prefix too.
TEST_F(LivePageTest, WithIdleNodesLeftOutRowsComeAndGo) {
    for (const std::string prefix : {"", "main-"}) {
        SCOPED_TRACE(prefix.empty() ? "without an id prefix" : "with an id prefix");
        writeStatus(statusFile({{1, {0, 'L'}}, {2, {1, 'D'}}}));
        std::vector<std::string> options = {"--hide-idle"};
        if (!prefix.empty()) {
            options.push_back("--id-prefix=main");
        }
        fs::remove(site() / "who.json");
        const std::unique_ptr<BackgroundProgram> program = startWatch(options);
        HttpServer server(site());
        const fs::path profile = root.path() / ("profile-" + std::to_string(prefix.size()));
        fs::create_directories(profile);
        HeadlessBrowser browser(*chromium, profile);
        BrowserTab tab(browser, 1280, 800);
        tab.open(server.url("/who.html"));
        ASSERT_TRUE(tab.waitUntil("!document.querySelector('.pause').hidden", 10));
        auto ids = [&](std::vector<std::string> nodes) {
            json list = json::array();
            for (const std::string& node : nodes) {
                list.push_back(prefix + "node-" + node);
            }
            return list;
        };
        EXPECT_EQ(tab.evaluate("Array.from(document.querySelectorAll('tbody tr'), r => r.id)"),
                  ids({"1", "2"}));

        writeStatus(statusFile({{2, {1, 'D'}}, {5, {2, 'T'}}, {12, {0, 'F'}}}));
        ASSERT_TRUE(tab.waitUntil("!document.getElementById('" + prefix +
                                      "node-1') && !!document.getElementById('" + prefix +
                                      "node-12')",
                                  10))
            << program->errorsSoFar();
        EXPECT_EQ(tab.evaluate("Array.from(document.querySelectorAll('tbody tr'), r => r.id)"),
                  ids({"2", "5", "12"}));
        const auto [live, disk] = rowsNowAndOnDisk(tab);
        EXPECT_EQ(live, disk);
        program->signal(SIGTERM);
        ASSERT_TRUE(program->waitForExit(std::chrono::seconds(10)));
    }
}

// While the web server fails, each read waits twice as long as the one
// before, up to a minute, and the page says that the newest list could not
// be read; the first answer brings back the page's own interval. The page's
// waits are taken down as it asks for them, and pass fifty times faster.
TEST_F(LivePageTest, ReadsThatFailComeLessOftenUpToAMinuteAndAnAnswerEndsThat) {
    const std::unique_ptr<BackgroundProgram> program = startWatch({});
    HttpServer server(site());
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 800);
    tab.call(
        "Page.addScriptToEvaluateOnNewDocument",
        {{"source",
          "window.waits = []; const later = window.setTimeout.bind(window);"
          "window.setTimeout = (f, ms) => { window.waits.push(ms); return later(f, ms / 50); };"}});
    tab.open(server.url("/who.html"));
    ASSERT_TRUE(tab.waitUntil("!document.querySelector('.pause').hidden", 10));
    ASSERT_TRUE(tab.waitUntil("window.waits.length >= 3", 10));
    const int before = tab.evaluate("window.waits.length").get<int>();

    server.setFailing(true);
    ASSERT_TRUE(tab.waitUntil("window.waits.filter(ms => ms === 60000).length >= 2", 20))
        << tab.evaluate("JSON.stringify(window.waits)").dump();
    EXPECT_EQ(tab.evaluate("document.querySelector('.made .state').textContent"),
              " (the newest list could not be read)");
    server.setFailing(false);
    ASSERT_TRUE(tab.waitUntil("window.waits.lastIndexOf(1000) > window.waits.indexOf(60000)", 20));
    EXPECT_TRUE(tab.waitUntil("document.querySelector('.made .state').textContent === ''", 10));

    const json waits = tab.evaluate("window.waits.slice(" + std::to_string(before) + ")");
    std::string shown;
    for (const json& wait : waits) {
        shown += std::to_string(wait.get<int>()) + ",";
    }
    EXPECT_TRUE(std::regex_search(
        shown, std::regex("^(1000,)*2000,4000,8000,16000,32000,60000,60000,(60000,)*1000,")))
        << shown;
    program->signal(SIGTERM);
}

// What the rows cannot show in place (ZAVI.CFG gave a node another text)
// the page written with the new document shows: the page loads it.
TEST_F(LivePageTest, ANewZaviCfgLoadsTheNewPage) {
    const std::unique_ptr<BackgroundProgram> program = startWatch({});
    HttpServer server(site());
    HeadlessBrowser browser(*chromium, root.path() / "profile");
    BrowserTab tab(browser, 1280, 800);
    tab.open(server.url("/who.html"));
    ASSERT_TRUE(tab.waitUntil("!document.querySelector('.pause').hidden", 10));
    tab.evaluate("document.querySelector('#node-3').dataset.old = 'yes'");

    // As zavicfg does: the new file written beside, then renamed over it.
    std::string text = readFileBytes(config).value_or("");
    text.replace(text.find("Free for a caller"), 17, "Back at ten");
    writeFileBytes(config.parent_path() / "ZAVI.NEW", text);
    fs::rename(config.parent_path() / "ZAVI.NEW", config);
    EXPECT_TRUE(
        tab.waitUntil("document.querySelector('#node-3 .text').textContent === "
                      "'Back at ten' && !document.querySelector('#node-3').dataset.old",
                      10))
        << program->errorsSoFar();
    program->signal(SIGTERM);
}

}  // namespace
}  // namespace zavi::testing
