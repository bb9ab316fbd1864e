// zavi-web as a sysop runs it: its command line (in process, and once
// through the real program), and the real program: what it writes and
// keeps, where it finds ZAVI.CFG, and what it says when a file fails.
#include "web/web_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/version.h"
#include "support/board_parts.h"
#include "support/fake_platform.h"
#include "support/other_user.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"
#include "tools/board.h"

namespace zavi::testing {
namespace {

namespace fs = std::filesystem;

// Closes each message about a wrong command line, those that end with exit code 2. The tests
// compare standard error as a whole, so the messages of failed runs, expected without this text,
// must not carry it.
const std::string kHint = "Try 'zavi-web --help' for more information.\n";

// A small board below `root`: host/, work/, display/ and bin/ZAVI.CFG.
fs::path layOutSampleBoard(const fs::path& root) {
    // Node 1 has a caller and node 2 is idle, and other tests build on both. The caller's name
    // shows that the board's data reached an output, the idle node is what `--hide-idle` must
    // leave out, and its text "Free for a caller" is searched for and replaced in the test of the
    // PATH. A change here has to be followed there.
    Board board;
    board.users = {person("Ellen Ripley", "Nostromo Station", 20, 0)};
    board.nodes = {callerNode(0, 'D'), emptyNode("Free for a caller")};
    return layOutBoard(board, root);
}

// Runs the built program as a separate process, so what it returns is the real exit code and the
// bytes of both output streams. The parameters are taken by value because the function changes the
// first and moves the others on. An entry of `environment` has the form NAME=value.
ProgramOutcome runWeb(std::vector<std::string> arguments, std::string workingDirectory = "",
                      std::vector<std::string> environment = {}) {
    // The program's own path goes first, as the word that names what to run, so callers pass just
    // the options.
    arguments.insert(arguments.begin(), builtProgram("zavi-web").string());
    return runProgram(ProgramRun{arguments, std::move(workingDirectory), std::move(environment)});
}

// Runs in process on a fake platform, which lets the test see that no file was touched as well as
// what was printed. A mistake has to be found while the command line is read, before the board or
// an output is opened.
TEST(WebCommand, AWrongCommandLineSaysWhatIsWrongAndEndsWithTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // The first mistake from the left decides: `--bogus --help` is an error though help was asked
    // for, and `--level=abc --help` shows that a value is checked as soon as its option is read.
    // Numbers are tried just outside their range, such as 32768 for a highest level of 32767,
    // 86401 for a longest live time of 86400 seconds, and 33 letters for an id prefix of at most
    // 32. In `-wx` the valid `-w` is accepted and the cluster goes on to the unknown `x`. In `-r
    // -5` the second word is the value, in spite of its dash.
    const Case cases[] = {
        {{}, "nothing to write: give --html FILE, --fragment FILE, --json FILE or several"},
        {{"--level", "5"},
         "nothing to write: give --html FILE, --fragment FILE, --json FILE or several"},
        {{"--html"}, "option '--html' requires an argument"},
        {{"--html=a.html", "--bogus"}, "unrecognized option '--bogus'"},
        {{"--html=a.html", "-x"}, "invalid option -- 'x'"},
        {{"--html=a.html", "-wx"}, "invalid option -- 'x'"},
        {{"--html=a.html", "-c"}, "option requires an argument -- 'c'"},
        {{"--bogus", "--help"}, "unrecognized option '--bogus'"},
        {{"--level=abc", "--help"},
         "invalid security level 'abc': a whole number from -32768 to 32767"},
        {{"--html=a.html", "page.html"}, "unexpected operand 'page.html'"},
        {{"--html=a.html", "--", "page.html"}, "unexpected operand 'page.html'"},
        {{"--watch=yes", "--html=a.html"}, "option '--watch' doesn't allow an argument"},
        {{"--html=a.html", "--level=abc"},
         "invalid security level 'abc': a whole number from -32768 to 32767"},
        {{"--html=a.html", "-l", "32768"},
         "invalid security level '32768': a whole number from -32768 to 32767"},
        {{"--html=a.html", "--level", "1.5"},
         "invalid security level '1.5': a whole number from -32768 to 32767"},
        {{"--html=a.html", "--refresh=0"},
         "invalid refresh time '0': a whole number of seconds, 1 or more"},
        {{"--html=a.html", "-r", "-5"},
         "invalid refresh time '-5': a whole number of seconds, 1 or more"},
        {{"--html=a.html", "--json=a.json", "--live=0"},
         "invalid live time '0': a whole number of seconds from 1 to 86400"},
        {{"--html=a.html", "--json=a.json", "--live", "86401"},
         "invalid live time '86401': a whole number of seconds from 1 to 86400"},
        {{"--html=a.html", "--live=30"},
         "--live needs --html FILE and --json FILE: the page reads the document"},
        {{"--json=a.json", "--fragment=f.html", "--live=30"},
         "--live needs --html FILE and --json FILE: the page reads the document"},
        {{"--html=a.html", "--json=a.json", "--live=30", "--refresh=30"},
         "--live and --refresh do not go together: a live page updates itself in place"},
        {{"--html=a.html", "--hide-idle=yes"}, "option '--hide-idle' doesn't allow an argument"},
        {{"--html=a.html", "--id-prefix="},
         "invalid id prefix '': a letter, then letters, digits, '-' or '_', 32 characters at most"},
        {{"--html=a.html", "--id-prefix", "1st"},
         "invalid id prefix '1st': a letter, then letters, digits, '-' or '_', 32 characters at "
         "most"},
        {{"--html=a.html", "--id-prefix=a\"b"},
         "invalid id prefix 'a\"b': a letter, then letters, digits, '-' or '_', 32 characters at "
         "most"},
        {{"--html=a.html", "--id-prefix=main board"},
         "invalid id prefix 'main board': a letter, then letters, digits, '-' or '_', 32 "
         "characters at most"},
        {{"--html=a.html", "--id-prefix=" + std::string(33, 'a')},
         "invalid id prefix '" + std::string(33, 'a') +
             "': a letter, then letters, digits, '-' or '_', 32 characters at most"},
        {{"--html=a.html", "--stylesheet", "javascript:alert(1)"},
         "invalid style sheet URL 'javascript:alert(1)': an http or https URL or a path on the "
         "page's own site, without blanks, quotes, backslashes, '&', '<', '>', ';' or ','"},
        {{"--html=a.html", "--stylesheet=site.css; script-src *"},
         "invalid style sheet URL 'site.css; script-src *': an http or https URL or a path on "
         "the page's own site, without blanks, quotes, backslashes, '&', '<', '>', ';' or ','"},
        // A reference that the page's markup would turn into another
        // character of the policy, and the characters of markup.
        {{"--html=a.html", "--stylesheet=//cdn.example/x.css&gt"},
         "invalid style sheet URL '//cdn.example/x.css&gt': an http or https URL or a path on "
         "the page's own site, without blanks, quotes, backslashes, '&', '<', '>', ';' or ','"},
        {{"--html=a.html", "--stylesheet=/a<b.css"},
         "invalid style sheet URL '/a<b.css': an http or https URL or a path on the page's own "
         "site, without blanks, quotes, backslashes, '&', '<', '>', ';' or ','"},
        {{"--html=a.html", "--stylesheet=/a>b.css"},
         "invalid style sheet URL '/a>b.css': an http or https URL or a path on the page's own "
         "site, without blanks, quotes, backslashes, '&', '<', '>', ';' or ','"},
        {{"--html=a.html", "--stylesheet=/a\"b.css"},
         "invalid style sheet URL '/a\"b.css': an http or https URL or a path on the page's own "
         "site, without blanks, quotes, backslashes, '&', '<', '>', ';' or ','"},
    };
    for (const Case& c : cases) {
        // The joined arguments name the case in a failure report; for the first case, which has no
        // arguments, the trace is empty.
        std::string trace;
        for (const std::string& argument : c.arguments) {
            trace += " " + argument;
        }
        SCOPED_TRACE(trace);
        // A new platform for each case, because its output and its list of file operations are
        // compared whole and must not hold anything from the case before.
        FakePlatform platform;
        // One fake object serves as both platform arguments, so everything the command does
        // through either is recorded in one place.
        EXPECT_EQ(runWebCommand(platform, platform, c.arguments), 2);
        EXPECT_EQ(platform.standardError, "zavi-web: " + c.message + "\n" + kHint);
        EXPECT_EQ(platform.stdoutBytes, "");
        // Holds even where `--html=a.html` came before the mistake: an output that was named
        // correctly is not opened either.
        EXPECT_TRUE(platform.fileOperations.empty());
    }
}

// The options a run takes, whatever form they are given in.
TEST(WebCommand, OptionsInEveryFormGiveTheSameRun) {
    // Three spellings of one run: values joined with `=`, values as words of their own, and short
    // options with the value attached. In `-wl-5` the flag `w` is followed by `l`, which takes the
    // rest of the word, "-5", as its value. The closing `--` ends the options and, with no operand
    // after it, changes nothing.
    const std::vector<std::vector<std::string>> forms = {
        {"--config=a.cfg", "--html=a.html", "--json=a.json", "--level=-5", "--live=30", "--watch",
         "--hide-idle", "--stylesheet=/site.css"},
        {"-c", "a.cfg", "--html", "a.html", "--json", "a.json", "-l", "-5", "--live", "30", "-w",
         "--hide-idle", "--stylesheet", "/site.css"},
        {"-ca.cfg", "--html=a.html", "--json=a.json", "-wl-5", "--live=30", "--hide-idle",
         "--stylesheet=/site.css", "--"},
    };
    for (const std::vector<std::string>& form : forms) {
        // The first word differs in the three forms ("--config=a.cfg", "-c" and "-ca.cfg"), so it
        // is enough to name the form that failed.
        SCOPED_TRACE(form.front());
        // Calls the parser directly instead of the command, since what is compared is the parsed
        // options and not a run's effects.
        const WebCommandLine line = parseWebCommandLine(form);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.request, WebRequest::kRun);
        const WebOptions& options = line.options;
        EXPECT_EQ(options.configPath, "a.cfg");
        EXPECT_EQ(options.htmlPath, "a.html");
        EXPECT_EQ(options.jsonPath, "a.json");
        // An option that was not given stays without a value, which is different from an empty
        // path. The refresh time below is checked for the same reason, and also because it could
        // not stand beside `--live`.
        EXPECT_EQ(options.fragmentPath, std::nullopt);
        EXPECT_EQ(options.level, -5);
        EXPECT_EQ(options.liveSeconds, 30);
        EXPECT_EQ(options.refreshSeconds, std::nullopt);
        EXPECT_EQ(options.stylesheet, "/site.css");
        EXPECT_TRUE(options.watch);
        EXPECT_TRUE(options.hideIdle);
    }
}

// --help and --version are answered when they come before any mistake.
TEST(WebCommand, HelpAndVersionGoToStandardOutput) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;  // how it begins
    };
    // Order decides here too: help before `--bogus` is answered and the mistake is never reached,
    // and of `--version --help` the first wins. An operand is different: `page.html --help` still
    // gives the help, so an unexpected operand is not reported before the options after it have
    // been read.
    const Case cases[] = {
        {{"--html=x", "--help"},
         "Usage: zavi-web [OPTION]... --html FILE | --fragment FILE | --json FILE\n"},
        {{"--help", "--bogus"}, "Usage: zavi-web "},
        {{"page.html", "--help"}, "Usage: zavi-web "},
        {{"--version"}, gnuVersionText("zavi-web")},
        {{"--version", "--help"}, gnuVersionText("zavi-web")},
    };
    for (const Case& c : cases) {
        // The second argument is looked at only where there is one; the case of `--version` alone
        // has no element 1.
        SCOPED_TRACE(c.arguments.front() + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        FakePlatform platform;
        EXPECT_EQ(runWebCommand(platform, platform, c.arguments), 0);
        // Compared by its beginning, so the list of options in the help can change without this
        // test. For the version the expected beginning is the whole text of `gnuVersionText`.
        EXPECT_TRUE(platform.stdoutBytes.starts_with(c.output)) << platform.stdoutBytes;
        EXPECT_EQ(platform.standardError, "");
        EXPECT_TRUE(platform.fileOperations.empty());
    }
}

// The program itself: a wrong command line on standard error and exit code
// 2, the help on standard output and 0.
TEST(WebCommand, TheProgramAnswersItsCommandLine) {
    ScratchDirectory root;
    // The scratch directory is the working directory, so the relative `a.html` would appear in it
    // if the program wrote the page in spite of the mistake. The check below that the directory is
    // empty depends on this.
    const ProgramOutcome wrong = runWeb({"--html=a.html", "--bogus"}, root.path().string());
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.errors, "zavi-web: unrecognized option '--bogus'\n" + kHint);
    EXPECT_EQ(wrong.output, "");
    EXPECT_TRUE(fs::is_empty(root.path()));
    const ProgramOutcome help = runWeb({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: zavi-web ")) << help.output;
    EXPECT_EQ(help.errors, "");
}

// The page exists before the run and the document does not, so one run covers both replacing a
// file and creating one.
TEST(WebCommand, WritesBothFilesWholeAndKeepsTheirModes) {
    ScratchDirectory root;
    const fs::path config = layOutSampleBoard(root.path());
    const fs::path site = root.path() / "site";
    fs::create_directories(site);
    writeFileBytes(site / "who.html", "old page");
    ::chmod((site / "who.html").c_str(), 0640);

    // Names and contents of the work directory before the run, to be compared with those after it:
    // the program reads the board's files and must leave them as they are.
    const std::map<std::string, std::string> work = filesIn(root.path() / "work");

    // Mixes `--html=FILE` with options whose value is the next word, so the real program is also
    // seen to take both forms in one command line.
    const ProgramOutcome outcome =
        runWeb({"--config", config.string(), "--html=" + (site / "who.html").string(), "--json",
                (site / "who.json").string(), "--refresh", "30", "--level", "5"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.output, "");
    // A file that cannot be read becomes an empty string, so the checks below fail with a report
    // instead of using an optional without a value.
    const std::string page = readFileBytes(site / "who.html").value_or("");
    EXPECT_TRUE(page.ends_with("</html>\n"));
    EXPECT_NE(page.find("Ellen Ripley"), std::string::npos);
    EXPECT_NE(page.find("<meta http-equiv=\"refresh\" content=\"30\">"), std::string::npos);
    EXPECT_TRUE(readFileBytes(site / "who.json").value_or("").ends_with("}\n"));
    // The mode was set to 0640 before the run. A page that was replaced by a new file with default
    // permissions would fail here.
    EXPECT_EQ(modeOf(site / "who.html"), 0640);
    // Nothing of the generator's: no bulletin, no speed file, no log.
    EXPECT_TRUE(fs::is_empty(root.path() / "display"));
    EXPECT_EQ(filesIn(root.path() / "work"), work);
    // The exact set of names also shows that no temporary file is left beside the two outputs.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(site)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"who.html", "who.json"}));
}

// The fragment beside the page, and a live page that finds its document
// wherever it is written, by a relative address; a site's style sheet.
TEST(WebCommand, WritesTheFragmentAndALivePageThatFindsItsDocument) {
    // The cases share one board and one directory, so files of an earlier case are still there
    // when the next one runs.
    ScratchDirectory root;
    const fs::path config = layOutSampleBoard(root.path());
    struct Case {
        std::string page;
        std::string document;
        std::string address;
    };
    // The address is worked out from the page's directory to the document, not from where the
    // program runs. From `site/members` the way to `site/data/who.json` is `../data/who.json`; a
    // blank in a name becomes `%20`, since the address stands in a URL; and a `.` in the path
    // drops out.
    const Case cases[] = {
        {"site/who.html", "site/who.json", "who.json"},
        {"site/who.html", "site/data/who now.json", "data/who%20now.json"},
        {"site/members/who.html", "site/data/who.json", "../data/who.json"},
        {"site/who.html", "site/./who.json", "who.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const fs::path page = root.path() / c.page;
        const fs::path document = root.path() / c.document;
        fs::create_directories(page.parent_path());
        fs::create_directories(document.parent_path());
        const ProgramOutcome outcome =
            runWeb({"--config", config.string(), "--html", page.string(), "--json",
                    document.string(), "--live=20", "--hide-idle", "--stylesheet=/site.css",
                    "--fragment", (root.path() / "site" / "list.html").string()});
        // Ends the test if the run failed. Three of the cases write the same page, and the checks
        // below would otherwise read the one an earlier case had left.
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
        const std::string html = readFileBytes(page).value_or("");
        // Both attributes are matched as one string: the seconds of `--live` and the address from
        // which the page fetches its document.
        EXPECT_NE(html.find("data-live=\"20\" data-json=\"" + c.address + "\""), std::string::npos);
        EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"/site.css\">"), std::string::npos);
        EXPECT_EQ(html.find("id=\"node-2\""), std::string::npos);  // idle nodes left out
        const std::string fragment = readFileBytes(root.path() / "site" / "list.html").value_or("");
        EXPECT_TRUE(fragment.starts_with("<section class=\"zavi\""));
        EXPECT_NE(fragment.find("Ellen Ripley"), std::string::npos);
        // The same run has `--live`, so this shows that the live page's script stays in the page
        // and does not enter the fragment, which is meant to stand inside another page.
        EXPECT_EQ(fragment.find("<script"), std::string::npos);
    }
}

// The board is read in full before the first output is touched. That order is what keeps an old
// page in place when any of the board's files is unusable; writing the page first and reading on
// for the document would break it.
TEST(WebCommand, AFailureNamesTheFileEndsWithOneAndLeavesTheFilesAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> breakBoard;
        std::string file;  // below the root
        std::string problem;
    };
    const std::string missing = "cannot be opened: No such file or directory";
    // Each case breaks one input and expects the message to name that file. Only the status file's
    // message speaks of 7 attempts: a missing status file is tried again before the run gives up,
    // while the other files are reported with no count of attempts.
    const Case cases[] = {
        {"no configuration", [](const fs::path& root) { fs::remove(root / "bin" / "ZAVI.CFG"); },
         "bin/ZAVI.CFG", missing},
        {"a directory in place of the configuration",
         [](const fs::path& root) {
             // The file has to go first, because a directory cannot be created under a name that a
             // regular file holds.
             fs::remove(root / "bin" / "ZAVI.CFG");
             fs::create_directories(root / "bin" / "ZAVI.CFG");
         },
         "bin/ZAVI.CFG", "cannot be opened: Not a regular file"},
        {"no status file", [](const fs::path& root) { fs::remove(root / "work" / "SFWHOSON.DAT"); },
         "work/SFWHOSON.DAT", "cannot be opened in 7 attempts: No such file or directory"},
        {"no user file", [](const fs::path& root) { fs::remove(root / "work" / "SFUSERS.DAT"); },
         "work/SFUSERS.DAT", missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory root;
        // The order matters: the board is laid out whole, then broken, so that the one change is
        // the sole reason for the failure.
        const fs::path config = layOutSampleBoard(root.path());
        c.breakBoard(root.path());
        writeFileBytes(root.path() / "who.html", "old page");
        const ProgramOutcome outcome =
            runWeb({"--config", config.string(), "--html", (root.path() / "who.html").string(),
                    "--json", (root.path() / "who.json").string()});
        EXPECT_EQ(outcome.exitCode, 1);
        // The whole of standard error is compared, so there is exactly one line, although two
        // outputs were asked for, and no hint about `--help`.
        EXPECT_EQ(outcome.errors,
                  "zavi-web: " + (root.path() / c.file).string() + ": " + c.problem + "\n");
        // An output that existed keeps its bytes, and one that did not exist is not created, not
        // even empty.
        EXPECT_EQ(readFileBytes(root.path() / "who.html"), "old page");
        EXPECT_FALSE(fs::exists(root.path() / "who.json"));
    }
}

// A ZAVI.CFG that ends before every line the rows need has ended with its
// line end is one a writer has not finished: it is read again a second
// later, for ten seconds, then named; nothing is written from it. Lines
// beyond the nodes' and an end-of-file mark after the last line end are no
// matter.
TEST(WebCommand, AnUnfinishedZaviCfgIsWaitedForThenNamedAndNothingIsWritten) {
    // `altered` turns the complete ZAVI.CFG into the one the run finds. `problem` is the text
    // expected after the file's path, or no value where the file counts as finished and the page
    // must be written.
    struct Case {
        const char* name;
        std::function<std::string(const std::string& whole)> altered;
        std::optional<std::string> problem;
    };
    // The number of lines grows by two for each node: 15 lines for 1 node and 17 for 2, that is 13
    // and a pair per node.
    const std::string unfinished =
        ": unfinished: the 17 lines of its 2 nodes do not all end with a line end; nothing is "
        "made from it until they do\n";
    // The first `lines` lines of `whole`.
    auto firstLines = [](const std::string& whole, int lines) {
        // `at` is where the next line starts: in "a\r\nb\r\n" the first line end is at 2, so after
        // one line `at` is 3 and the result is "a\r\n". `lines` must not be larger than the number
        // of line ends in `whole`, because a search that finds none gives npos, and adding 1 wraps
        // that to 0.
        std::size_t at = 0;
        for (int line = 0; line < lines; ++line) {
            at = whole.find('\n', at) + 1;
        }
        return whole.substr(0, at);
    };
    // Between them the cases fix what counts as complete. A CR alone is not a line end but an LF
    // alone is, so cutting one byte off the last CR LF leaves the file unfinished, and removing
    // every CR does not. An end-of-file mark hides what follows it: before node 2's pair it leaves
    // 15 lines of the 17, and after the last line end it hides nothing. The added "x" and "0"
    // lines are a third pair that two nodes do not need.
    const Case cases[] = {
        // Without a node count, one node's lines.
        {"cut before its node count",
         [&](const std::string& whole) { return firstLines(whole, 2); },
         ": unfinished: the 15 lines of its 1 node do not all end with a line end; nothing is "
         "made from it until they do\n"},
        {"the last line end missing",
         [](const std::string& whole) { return whole.substr(0, whole.size() - 2); }, unfinished},
        {"a CR without its LF at the end",
         [](const std::string& whole) { return whole.substr(0, whole.size() - 1); }, unfinished},
        {"node 2's pair missing", [&](const std::string& whole) { return firstLines(whole, 15); },
         unfinished},
        {"an end-of-file mark before node 2's pair",
         [&](const std::string& whole) {
             return firstLines(whole, 15) + "\x1A" + whole.substr(firstLines(whole, 15).size());
         },
         unfinished},
        {"a pair more than its nodes",
         [](const std::string& whole) { return whole + "x\r\n0\r\n"; }, std::nullopt},
        {"an end-of-file mark after the last line end",
         [](const std::string& whole) { return whole + "\x1A"; }, std::nullopt},
        {"lines that end with LF alone",
         [](const std::string& whole) {
             // `remove` moves the kept characters forward and `erase` cuts off what is left at the
             // end; both are needed to shorten the string.
             std::string lf = whole;
             lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
             return lf;
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake platform records the waits in `sleeps`, so the test can compare their number
        // and length.
        FakePlatform fake;
        const fs::path config = layOutSampleBoard(fake.root());
        // Overwrites the file that `config` names, since the board was laid out at the fake's
        // root.
        fake.writeFile("bin/ZAVI.CFG", c.altered(readFileBytes(config).value_or("")));
        fake.writeFile("who.html", "old page");
        const int code = runWebCommand(
            fake, fake, {"--config", config.string(), "--html", fake.path("who.html")});
        if (c.problem) {
            EXPECT_EQ(code, kWebFailed);
            // `problem` begins with the colon after the path and ends with the line end, so it is
            // joined on without anything between.
            EXPECT_EQ(fake.standardError, "zavi-web: " + config.string() + *c.problem);
            // With parentheses this is ten elements of 1000 milliseconds, one for each wait;
            // braces would make a list of the two numbers 10 and 1000.
            EXPECT_EQ(fake.sleeps, std::vector<int>(10, 1000));
            EXPECT_EQ(fake.readFile("who.html"), "old page");
        } else {
            EXPECT_EQ(code, kWebDone) << fake.standardError;
            // A finished file is accepted at the first reading, without a single wait.
            EXPECT_TRUE(fake.sleeps.empty());
            EXPECT_NE(fake.readFile("who.html"), "old page");
        }
    }
}

// A work directory in ZAVI.CFG whose name would set the window title is
// quoted in the message with its control bytes as stand-ins.
TEST(WebCommand, AMessageShowsTheControlBytesOfWhatItQuotesAsStandIns) {
    ScratchDirectory root;
    Board board;
    board.users = {person("Ellen Ripley", "Nostromo Station", 20, 0)};
    board.nodes = {callerNode(0, 'D')};
    // ESC, "]0;", a text and BEL is the terminal sequence that sets a window's title. The `]` also
    // ends the `\x1B` escape in the source, because a hexadecimal escape takes in every
    // hexadecimal digit that follows it.
    board.workDirectory = "w\x1B]0;X\x07";
    const fs::path config = layOutBoard(board, root.path());
    // Removing the user file forces an error whose message has to quote the path with the control
    // bytes in it.
    fs::remove(root.path() / board.workDirectory / "SFUSERS.DAT");
    const ProgramOutcome outcome =
        runWeb({"--config", config.string(), "--json", (root.path() / "who.json").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    // ESC and BEL each become one `?`, and the printable characters between them stay, so the
    // sysop can still recognise the directory.
    EXPECT_EQ(outcome.errors, "zavi-web: " + root.path().string() +
                                  "/w?]0;X?/SFUSERS.DAT: cannot be opened: No such file or "
                                  "directory\n");
}

// ZAVI_BOARD_NAME names the board on the page as in the bulletin; a value
// that does not fit the header is refused as the generator refuses it.
TEST(WebCommand, TheRunTimeBoardNameIsTheBulletinsOne) {
    ScratchDirectory root;
    const fs::path config = layOutSampleBoard(root.path());
    const fs::path page = root.path() / "who.html";
    const fs::path document = root.path() / "who.json";
    // One run writes both outputs, so the page's heading and the document's "board" member are
    // seen to take the same name from the environment.
    const ProgramOutcome named =
        runWeb({"--config", config.string(), "--html", page.string(), "--json", document.string()},
               "", {"ZAVI_BOARD_NAME=The Lighthouse BBS", "LC_ALL=C.UTF-8"});
    ASSERT_EQ(named.exitCode, 0) << named.errors;
    EXPECT_NE(readFileBytes(page).value_or("").find("Who is logged on The Lighthouse BBS now?"),
              std::string::npos);
    EXPECT_NE(readFileBytes(document).value_or("").find("\"board\": \"The Lighthouse BBS\""),
              std::string::npos);

    // Puts a known text in place of the page from the run above, so that the last check can tell
    // whether the refused run wrote anything.
    writeFileBytes(page, "old page");
    // 31 characters is one more than the header takes. The message names the variable instead of a
    // file, because that is what the sysop has to change.
    const ProgramOutcome refused =
        runWeb({"--config", config.string(), "--html", page.string()}, "",
               {"ZAVI_BOARD_NAME=" + std::string(31, 'x'), "LC_ALL=C.UTF-8"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors,
              "zavi-web: ZAVI_BOARD_NAME: does not fit the page's header: it must be at most 30 "
              "characters, each one of code page 437 and none a control character\n");
    EXPECT_EQ(readFileBytes(page), "old page");
}

// The outputs fail independently, unlike the inputs: once the board has been read, a page that
// cannot be written does not keep the document from being written, but the exit code is still 1.
TEST(WebCommand, AFileThatCannotBeWrittenIsNamedAndTheOtherIsWritten) {
    ScratchDirectory root;
    const fs::path config = layOutSampleBoard(root.path());
    // The directory `missing` is never created, and the program is expected to report that instead
    // of creating it.
    const fs::path page = root.path() / "missing" / "who.html";
    const ProgramOutcome outcome = runWeb({"--config", config.string(), "--html", page.string(),
                                           "--json", (root.path() / "who.json").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors,
              "zavi-web: " + page.string() + ": cannot be written: No such file or directory\n");
    EXPECT_TRUE(fs::exists(root.path() / "who.json"));
}

// Run by root (from cron, or a unit without User=), zavi-web follows a link
// of the board's user, in the user's own directories, only where the user
// could do the same without it: the page's and the document's links to
// root's file or into root's directory, and a host file's link to root's
// file, are refused, naming the link and whose file it leads to; nothing is
// written there and nothing of it is read. Nothing that is not a regular
// file is written.
TEST(WebCommand, ALinkThatTheBoardsUserPlantedIsFollowedOnlyWhereTheUserCouldGo) {
    // Files and links that belong to another user can be set up only by root, and the rule under
    // test is about what a run by root may do for that user.
    if (!runningAsRoot()) {
        GTEST_SKIP() << kNeedsRoot;
    }
    ScratchDirectory root;
    // Lets every user search the scratch directory, so that what keeps the board's user out is the
    // mode 0700 of `private`.
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const fs::path config = layOutSampleBoard(root.path());
    makeDirectoryOf(0, 0, 0700, root.path() / "private");
    const fs::path secret = root.path() / "private/secret";
    makeFileOf(0, 0, 0600, secret, "SECRET");
    const fs::path www = root.path() / "www";
    makeDirectoryOf(kOtherUser, kOtherGroup, 0755, www);
    makeLinkOf(kOtherUser, kOtherGroup, secret, www / "who.html");
    // Leads to a name that does not exist yet. Following it would create a new file in root's
    // directory, whereas the page's link would overwrite an existing one.
    makeLinkOf(kOtherUser, kOtherGroup, root.path() / "private/who.json", www / "who.json");

    const ProgramOutcome outcome =
        runWeb({"--config", config.string(), "--html", (www / "who.html").string(), "--json",
                (www / "who.json").string()});
    EXPECT_EQ(outcome.exitCode, 1);
    // Both refusals are reported, the page's first, so a refused page does not end the run before
    // the document has been tried.
    EXPECT_EQ(outcome.errors,
              "zavi-web: " + (www / "who.html").string() +
                  ": not written: " + foreignLinkText(www / "who.html", kOtherUser, 0) +
                  "\nzavi-web: " + (www / "who.json").string() +
                  ": not written: " + foreignLinkText(www / "who.json", kOtherUser, 0) + "\n");
    EXPECT_EQ(readFileBytes(secret), "SECRET");
    // The secret is still the sole name in root's directory, so the document was not created
    // through the dangling link.
    EXPECT_EQ(namesIn(root.path() / "private"), std::set<std::string>{"secret"});
    EXPECT_EQ(namesIn(www), (std::set<std::string>{"who.html", "who.json"}));

    // Opening a FIFO for writing normally blocks until somebody reads from it, so a run that did
    // not refuse it could hang instead of failing.
    const fs::path fifo = root.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const ProgramOutcome fifoOutcome =
        runWeb({"--config", config.string(), "--json", fifo.string()});
    EXPECT_EQ(fifoOutcome.exitCode, 1);
    // The message gives the resolved path after the one from the command line; `canonical` makes
    // the expected text right even where the scratch directory is itself reached through a link.
    EXPECT_EQ(fifoOutcome.errors, "zavi-web: " + fifo.string() +
                                      ": not written: " + fs::canonical(fifo).string() +
                                      " is not a regular file; only regular files are written.\n");

    // The user's work directory, whose user file is the user's link to
    // root's file.
    const fs::path work = root.path() / "work";
    makeDirectoryOf(kOtherUser, kOtherGroup, 0755, work);
    // The real user file has to make room, because a link cannot be created under a name that is
    // taken.
    fs::remove(work / "SFUSERS.DAT");
    makeLinkOf(kOtherUser, kOtherGroup, secret, work / "SFUSERS.DAT");
    const fs::path site = root.path() / "site";
    fs::create_directories(site);
    const ProgramOutcome read =
        runWeb({"--config", config.string(), "--html", (site / "who.html").string(), "--json",
                (site / "who.json").string()});
    EXPECT_EQ(read.exitCode, 1);
    // The same refusal as for an output, but introduced by "cannot be opened", since here the link
    // was to be read. The outputs in `site` are plain paths, so the link is the one thing that can
    // stop this run.
    EXPECT_EQ(read.errors, "zavi-web: " + (work / "SFUSERS.DAT").string() + ": cannot be opened: " +
                               foreignLinkText(work / "SFUSERS.DAT", kOtherUser, 0) + "\n");
    EXPECT_TRUE(namesIn(site).empty());
}

// Without --config, ZAVI.CFG is the one beside the generator that the PATH
// leads to, after links to the generator's file, as the shell finds it: the
// current directory only where PATH names it. So a zavi and a ZAVI.CFG that
// the board's user put in the host's directory, where zavi-web is started,
// choose nothing.
TEST(WebCommand, FindsTheConfigurationBesideTheGeneratorThatThePathLeadsTo) {
    ScratchDirectory root;
    const fs::path config = layOutSampleBoard(root.path());  // bin/ZAVI.CFG
    // The search looks for a generator named `zavi` on the PATH and then beside it for ZAVI.CFG,
    // so the board needs a copy of the program in `bin`.
    installCopy(builtProgram("zavi"), root.path() / "bin" / "zavi");
    fs::create_directories(root.path() / "usr" / "bin");
    // The target is relative to the link's own directory: from `usr/bin`, two levels up and into
    // `bin`. There is no ZAVI.CFG in `usr/bin`, so the case that uses this link passes only if the
    // link is resolved before looking beside the file.
    fs::create_symlink("../../bin/zavi", root.path() / "usr" / "bin" / "zavi");
    fs::create_directories(root.path() / "empty");
    // The host's directory, with the user's own generator and a ZAVI.CFG
    // whose node texts are that user's choice.
    const fs::path host = root.path() / "host";
    installCopy(builtProgram("zavi"), host / "zavi");
    std::string planted = readFileBytes(config).value_or("");
    // 17 is the length of "Free for a caller". The new text is one character longer, which
    // `replace` allows. If the sample board's text were changed, the search would give npos and
    // `replace` would throw.
    planted.replace(planted.find("Free for a caller"), 17, "CHOSEN BY THE USER");
    writeFileBytes(host / "ZAVI.CFG", planted);

    struct Case {
        const char* name;
        std::string path;
        std::string workingDirectory;
        bool planted;  // the host's ZAVI.CFG is the one found
    };
    // An empty entry in PATH means the current directory. In `empty::bin` it stands before `bin`,
    // so the host's files are found first; with the single colon of the first case the current
    // directory is not searched at all, although it holds both files.
    const Case cases[] = {
        {"on the PATH, not in the current directory",
         (root.path() / "empty").string() + ":" + (root.path() / "bin").string(), host.string(),
         false},
        {"through a link on the PATH", (root.path() / "usr" / "bin").string(), host.string(),
         false},
        {"in the current directory, where an empty entry names it",
         (root.path() / "empty").string() + "::" + (root.path() / "bin").string(), host.string(),
         true},
        {"in the current directory, where a dot names it", ".", host.string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the last case's document, so a run that wrote nothing cannot pass with it.
        fs::remove(root.path() / "who.json");
        // The program itself is started by its path, so the PATH given here affects only its
        // search for the generator.
        const ProgramOutcome outcome = runWeb({"--json", (root.path() / "who.json").string()},
                                              c.workingDirectory, {"PATH=" + c.path});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        const std::string document = readFileBytes(root.path() / "who.json").value_or("");
        EXPECT_NE(document.find("Ellen Ripley"), std::string::npos);
        // "Ellen Ripley" is expected with either configuration, so only the idle node's text tells
        // which ZAVI.CFG was read. The comparison checks both directions: the text must be there
        // when `planted` is true and absent when it is not.
        EXPECT_EQ(document.find("CHOSEN BY THE USER") != std::string::npos, c.planted) << document;
    }
    // The current directory holds both a generator and a ZAVI.CFG, and still the run must fail,
    // because the PATH names just an empty directory.
    const ProgramOutcome nowhere =
        runWeb({"--json", (root.path() / "who.json").string()}, host.string(),
               {"PATH=" + (root.path() / "empty").string()});
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_EQ(nowhere.errors,
              "zavi-web: cannot find ZAVI.CFG: no zavi on the PATH to look beside; name the file "
              "with --config FILE\n");
}

// The command lines the documentation gives, with the paths of a test board.
std::vector<std::string> documentedArguments(std::string line, const fs::path& root,
                                             const fs::path& config) {
    // Splits at blanks and knows no quoting, so a documented command line must not contain a
    // quoted argument with a blank in it.
    std::istringstream words(line);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) {
        arguments.push_back(word);
    }
    // Stops one short of the end because the body reaches for the next word. Writing the condition
    // as `index + 1 < size()` also holds for an empty list, where `size() - 1` would wrap round.
    for (std::size_t index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] == "--config") {
            arguments[index + 1] = config.string();
        } else if (arguments[index] == "--html" || arguments[index] == "--json") {
            // Keeps the documented file name and swaps its directory for the test's, so a page at
            // some/dir/who.html is written as who.html below `root`. This works for a value that
            // is a word of its own; the form `--html=FILE` would pass through unchanged.
            arguments[index + 1] = (root / fs::path(arguments[index + 1]).filename()).string();
        }
    }
    // One pass is enough to learn that the options are right.
    std::erase(arguments, "--watch");
    // With `--watch` taken out the program makes one pass and ends; `runProgram` needs it to end
    // in order to return an exit code.
    return arguments;
}

// Takes the command lines from the documentation itself instead of repeating them here, so an
// option that is renamed in the program but not in the examples makes this test fail.
TEST(WebCommand, TheDocumentedCommandLinesWork) {
    const fs::path source(ZAVI_SOURCE_DIR);
    std::vector<std::string> lines;
    // The systemd unit's ExecStart, after the program's path.
    const std::string unit = readFileBytes(source / "docs/examples/zavi-web.service").value_or("");
    std::smatch execStart;
    // The leading line end ties the match to the start of a line, and `.` does not match a line
    // end, so the group is the rest of that one line. The match refers into `unit`, which
    // therefore has to be a named string that outlives it. An unreadable file gives an empty text
    // and ends the test here.
    ASSERT_TRUE(std::regex_search(unit, execStart, std::regex("\nExecStart=\\S*zavi-web (.*)\n")));
    lines.push_back(execStart[1]);
    // The crontab line of the manual page, after "zavi-web".
    std::string page = readFileBytes(source / "docs/man/zavi-web.1").value_or("");
    // The manual page's source writes a hyphen of an option as `\-`, so `\-\-html` has to become
    // `--html` before the program can take it. Each turn removes one such pair and puts in a plain
    // hyphen, so the loop ends.
    for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) {
        page.replace(at, 2, "-");
    }
    std::smatch cron;
    // Looks for a line with five stars, the crontab form for every minute, that changes directory
    // and then starts zavi-web. The page's text has to be unescaped before this, or the name
    // `zavi-web` might not match.
    ASSERT_TRUE(std::regex_search(page, cron,
                                  std::regex("\n\\* \\* \\* \\* \\* cd \\S+ && zavi-web (.*)\n")));
    lines.push_back(cron[1]);

    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // A new board for each line, so files written by the first command cannot satisfy the
        // checks of the second.
        ScratchDirectory root;
        const fs::path config = layOutSampleBoard(root.path());
        const ProgramOutcome outcome = runWeb(documentedArguments(line, root.path(), config));
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        // Both documented lines must therefore name a page who.html and a document who.json; an
        // example with other file names would need these two checks changed.
        EXPECT_TRUE(fs::exists(root.path() / "who.html"));
        EXPECT_TRUE(fs::exists(root.path() / "who.json"));
    }
}

}  // namespace
}  // namespace zavi::testing
