// The fatal error report on the platform double: which log receives the
// entry, its exact bytes, the console account, the beep and the wait.
#include "generator/error_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "generator/progress_screen.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "support/error_log.h"
#include "support/fake_platform.h"
#include "support/test_files.h"
#include "support/vt_screen.h"

namespace zavi {
namespace {

using testing::crlf;
using testing::FakePlatform;
using testing::kLogSeparator;
using testing::Tone;

// Expected before the fatal line when the entry goes beside the program, and before the second
// attempt when the first log could not be opened. The leading newline leaves a blank line on the
// console.
const std::string kBesideNotice =
    "\nZAVI.ERR written to ZAVI.EXE directory because ZAVI.CFG cannot be accessed!\n";
// The second number of each tone is its length in milliseconds, 1200 together. Comparing the whole
// vector also fails on a tone too many or in the wrong order.
const std::vector<Tone> kBeep = {{40, 400}, {25, 800}};

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. With "\n" replaced by "\r\n", "a\nb" matches at
    // 1 and the next search starts at 3; starting at 1 again would find the same newline without
    // end. `from` must not be empty, since an empty string matches at each position.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A path built from DOS texts as the texts quote it on Linux when every part
// of it is named as on disk: with "/" between the parts.
std::string withSlashes(std::string path) {
    // Works on its own copy of the path and changes separators only; letter case stays as it was
    // given.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The error texts as the log must hold them ("\n" before the CR LF
// conversion). Placeholders stand for the paths of the scene as the file
// system names them, {PROG} for the program path as the system supplied it.
const std::map<int, std::string> kErrorTexts = {
    {1,
     "Error 01 = Could not open {CFG}.  Please make sure that\n"
     "           ZAVI.CFG is located in the same directory as ZAVI.EXE.\n"
     "           ZAVI.EXE being run from: {PROG}.\n"
     "           If you have not created ZAVI.CFG, please refer to zavi(1) for\n"
     "           information on how to create and set up this file.\n"},
    {2,
     "Error 02 = SFDOORS.DAT was not found.  Make sure you are running ZAVI from\n"
     "           your SPITFIRE directory.  Although ZAVI can reside anywhere in\n"
     "           your DOS path, you still must be in the SPITFIRE directory when\n"
     "           you run ZAVI so the SFDOORS.DAT file can be found.\n"},
    {3,
     "Error 03 = Arguments passed on command line.  ZAVI v1.01e uses the ZAVI.CFG\n"
     "           file.  ZAVI.CFG must reside in the same directory as ZAVI.EXE.\n"
     "           Please refer to zavi(1) for further information.\n"},
    {4,
     "Error 04 = Could not create {SPEED}.\n"
     "           Please make sure that \"{WORK}\" is the correct\n"
     "           path to your SPITFIRE work directory.\n"},
    {5,
     "Error 05 = After 7 retries, could not open the {STATUS} file.\n"
     "           Please make sure that \"{WORK}\" is the correct\n"
     "           path to your SPITFIRE work directory.\n"},
    {6,
     "Error 06 = Could not open the {USER} file.\n"
     "           Please make sure that \"{WORK}\" is the correct\n"
     "           path to your SPITFIRE work directory.\n"},
    {7,
     "Error 07 = Could not create the {PLAIN} display.\n"
     "           Please make sure that \"{DISPLAY}\" is the correct\n"
     "           path to your SPITFIRE display directory.\n"},
    {8,
     "Error 08 = Could not create the {COLOUR} display.\n"
     "           Please make sure that \"{DISPLAY}\" is the correct\n"
     "           path to your SPITFIRE display directory.\n"},
    {9,
     "Error 09 = Could not open {LOG} error file.\n"
     "           Check this path and see if your ZAVI.CFG\n"
     "           is incorrect.  Make sure \"{WORK}\" is the\n"
     "           correct path to your SPITFIRE work directory.\n"
     "           The original error will now be logged in the next entry.\n"},
    {10,
     "Error 10 = SFDOORS.DAT names a node that cannot be part of a file name.\n"
     "           Line 24 of SFDOORS.DAT must hold the node number, such as 1.\n"},
    {11,
     "Error 11 = Could not write the {FAILED} display.  It was created,\n"
     "           but writing it failed.  Please make sure that the disk that\n"
     "           holds your SPITFIRE display directory is not full.\n"},
    {12,
     "Error 12 = Could not read {CFG}.  It was opened, but reading\n"
     "           it failed.  Please make sure that the disk that holds ZAVI.CFG\n"
     "           can be read.\n"},
    {13,
     "Error 13 = Could not read SFDOORS.DAT.  It was found, but reading it\n"
     "           failed.  Please make sure that the disk of your SPITFIRE\n"
     "           directory can be read.\n"},
    {14,
     "Error 14 = ZAVI_BOARD_NAME does not fit the bulletin header.  It must be\n"
     "           at most 30 characters, each one of code page 437 and none a\n"
     "           control character, in the character set of the locale.\n"},
};
// Expected for a state that has no entry in the table above, such as 0 and 42 in the first test.
const std::string kUnknownText = "-!- Error ?? = Unknown error occurred -!-\n";

// A run that failed: the program in bin/, the work and display directories
// beside it, node 7, and the path the failure names. Directories are lower
// case below the temporary root, as the texts must quote them.
struct Scene {
    Scene() {
        // Without a terminal nothing is drawn: standard output holds the
        // console texts alone.
        fake.terminal = false;
        // All three directories exist, so by default either log can be opened. A test that wants a
        // failure points the configuration elsewhere or makes the platform refuse the write.
        std::filesystem::create_directories(fake.root() / "bin");
        std::filesystem::create_directories(fake.root() / "work");
        std::filesystem::create_directories(fake.root() / "display");
        // The platform and the facts of the run start with the same program path. A test may
        // change programPath alone, as report() hands over that one.
        fake.program = fake.path("bin/ZAVI.EXE");
        programPath = fake.program;
        config.workDirectory = fake.path("work");
        config.displayDirectory = fake.path("display");
    }

    // The path a failure of `state` names in this scene.
    std::string failedPath(int state) const {
        // The directory and the file name are joined with a backslash, in the DOS manner, while
        // the expected texts show "/"; text() converts these paths for that reason. The 7 in the
        // names is written out, so it must agree with nodeText.
        switch (state) {
            case kConfigNotOpened:
            case kConfigNotRead:
                return fake.path("bin/ZAVI.CFG");
            case kSpeedFileNotCreated:
                return config.workDirectory + "\\ZAVI7.DAT";
            case kStatusFileNotOpened:
                return config.workDirectory + "\\SFWHOSON.DAT";
            case kUserFileNotOpened:
                return config.workDirectory + "\\SFUSERS.DAT";
            case kPlainBulletinNotCreated:
                return config.displayDirectory + "\\SFNOD7.BBS";
            case kColourBulletinNotCreated:
            // Shares the colour file: error 11 can name any display file that failed, and this
            // scene takes SFNOD7.CLR for it.
            case kBulletinNotWritten:
                return config.displayDirectory + "\\SFNOD7.CLR";
            default:
                // States such as 2, 3 or 42 name no file, so their failure carries an empty path.
                return std::string();
        }
    }

    // Reports a failure of `state` of a run that had read the configuration
    // when `configRead` and the node 7 from the drop file when `nodeRead`.
    // `progress` is the screen the run drew, or none.
    int report(int state, bool configRead = true, bool nodeRead = true,
               ProgressScreen* progress = nullptr) {
        failure = Failure{static_cast<ErrorState>(state), failedPath(state)};
        RunFacts facts;
        facts.programPath = programPath;
        if (configRead) {
            facts.paths = boardPaths(fake, config);
        }
        if (nodeRead) {
            facts.nodeText = nodeText;
        }
        ProgressScreen own(fake);
        ProgressScreen& screen = progress ? *progress : own;
        return reportFatalError(fatalError(screen, failure, facts), fake, screen);
    }

    // Joined with "/" because the console and the error 09 text quote the log path that way. It
    // follows config.workDirectory, so a test that changes the directory gets the new path here.
    std::string workLogPath() const { return config.workDirectory + "/ZAVI.ERR"; }
    std::string besideLogPath() const { return fake.path("bin/ZAVI.ERR"); }
    // Reads from the fixed place below the temporary root, whatever config.workDirectory says.
    // That is how a directory configured as "/WORK" is shown to lead to the log in work.
    std::optional<std::string> workLog() const { return fake.readFile("work/ZAVI.ERR"); }
    std::optional<std::string> besideLog() const { return fake.readFile("bin/ZAVI.ERR"); }

    // The error text of `state` with this scene's paths, as the log holds it.
    std::string text(int state, const std::string& failedLog = "") const {
        // A state that is not in the table takes the unknown text, which has no placeholders and
        // passes through the loop unchanged.
        auto found = kErrorTexts.find(state);
        std::string text = found == kErrorTexts.end() ? kUnknownText : found->second;
        // `failedLog` matters for error 09 only, the one text with {LOG}. For error 04 the speed
        // file path ends in "\ZAVI7.DAT" and is entered as "/ZAVI7.DAT".
        const std::map<std::string, std::string> values = {
            {"{CFG}", failedPath(kConfigNotOpened)},
            {"{PROG}", programPath},
            {"{WORK}", config.workDirectory},
            {"{DISPLAY}", config.displayDirectory},
            {"{SPEED}", withSlashes(failedPath(kSpeedFileNotCreated))},
            {"{STATUS}", withSlashes(failedPath(kStatusFileNotOpened))},
            {"{USER}", withSlashes(failedPath(kUserFileNotOpened))},
            {"{PLAIN}", withSlashes(failedPath(kPlainBulletinNotCreated))},
            {"{COLOUR}", withSlashes(failedPath(kColourBulletinNotCreated))},
            {"{FAILED}", withSlashes(failedPath(kBulletinNotWritten))},
            {"{LOG}", failedLog},
        };
        // The order of the replacements does not matter as long as no value contains a placeholder
        // itself.
        for (const auto& [placeholder, value] : values) {
            text = replaceAll(text, placeholder, value);
        }
        // Converted last, so that the line ends of the finished text become CR LF in one go.
        return crlf(text);
    }

    // `nodeEnd` brings its own exclamation mark: "7!" for a known node, "?!" for an unknown one.
    // The default stamp is the time the platform double's clock gives unless a test sets it. The
    // header needs no scene, so a test can also build one for an earlier entry.
    static std::string header(const std::string& nodeEnd,
                              const std::string& stamp = "Tue Dec 22 13:05:09 2026") {
        return stamp + " \xFE ZAVI !FATAL! ERROR occurred on Node" + nodeEnd + "\r\n";
    }

    // What the console says when the first log cannot be opened: the work
    // directory to check once it is known, else the log to make writable.
    std::string firstLogFailure(const std::string& logPath, bool configRead = true) const {
        return "\nCannot open " + logPath +
               " file.\n"
               "Your ZAVI.CFG must not be correct, or you don't have it in the same directory\n"
               "as your ZAVI.EXE.  I can only assume this because I can't even open an error\n" +
               (configRead
                    ? "file to log the error.  Make sure that: " + config.workDirectory +
                          " is indeed your\n"
                          "SPITFIRE work path.  If it's not, we're on our way to fixing this!\n"
                    : "file to log the error.  ZAVI.CFG could not be read, so your SPITFIRE "
                      "work path\n"
                      "is not known yet: make sure that " +
                          logPath + " can be written.\n");
    }

    // Declared first because the constructor takes the paths of the other members from it.
    FakePlatform fake;
    std::string programPath;
    Configuration config;
    // Must match the 7 in the file names of failedPath().
    std::string nodeText = "7";
    // Only a starting value; report() replaces it on each call.
    Failure failure{kConfigNotOpened, std::string()};
};

TEST(ErrorReport, EveryStateLogsItsEntryInItsLogAndTellsTheConsole) {
    // The first three fields are the input of report(), the last two what is expected of it.
    struct Case {
        int state;
        bool configRead;  // what the run knew when it failed
        bool nodeRead;
        bool besideProgram;  // what the report makes of it
        std::string nodeEnd;
    };
    // In these rows the entry goes beside the program exactly when the configuration was not read,
    // and the header names node 7 exactly when the node was read. State 12 stands in both groups.
    // State 9 is left out because it arises from a log that cannot be opened, which the next test
    // brings about.
    const std::vector<Case> cases = {
        {1, false, false, true, "?!"},
        {2, true, false, false, "?!"},
        {3, true, true, false, "7!"},
        {4, true, true, false, "7!"},
        {5, true, true, false, "7!"},
        {6, true, true, false, "7!"},
        {7, true, true, false, "7!"},
        {8, true, true, false, "7!"},
        {10, true, false, false, "?!"},
        {11, true, true, false, "7!"},
        {12, false, false, true, "?!"},
        {13, true, false, false, "?!"},
        {14, true, true, false, "7!"},
        {42, true, true, false, "7!"},
        {0, false, false, true, "?!"},
        // A pair of ZAVI.CFG that cannot be read while the rows are written:
        // the work directory and the node are known by then.
        {12, true, true, false, "7!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("error state " + std::to_string(c.state) +
                     (c.configRead ? ", configuration read" : ""));
        // A new scene for each case: the log is appended to, and the console bytes, tones and
        // sleeps would otherwise add up.
        Scene scene;

        EXPECT_EQ(scene.report(c.state, c.configRead, c.nodeRead), 255);

        const std::string entry = kLogSeparator + Scene::header(c.nodeEnd) + scene.text(c.state);
        const std::string logPath = c.besideProgram ? scene.besideLogPath() : scene.workLogPath();
        EXPECT_EQ(c.besideProgram ? scene.besideLog() : scene.workLog(), entry);
        // The entry must go to one log only, so the other one must not even have been created.
        EXPECT_FALSE(c.besideProgram ? scene.fake.exists("work/ZAVI.ERR")
                                     : scene.fake.exists("bin/ZAVI.ERR"));

        char fatalLine[40];
        // The precision pads to two digits: 1 gives "01", 0 gives "00" and 42 stays "42". The
        // longest line here is 24 characters and the terminating zero, well within the 40.
        std::snprintf(fatalLine, sizeof fatalLine, "\nZAVI !FATAL! ERROR %.2d.\n", c.state);
        // The console is compared as a whole, so an extra or misplaced line fails too. The notice
        // about the log beside the program comes first, then the fatal line, then the path to look
        // at.
        EXPECT_EQ(scene.fake.stdoutBytes, (c.besideProgram ? kBesideNotice : "") + fatalLine +
                                              "Please review " + logPath +
                                              " to determine the error.\n");
        EXPECT_EQ(scene.fake.tones, kBeep);
        EXPECT_EQ(scene.fake.sleeps, std::vector<int>{3000});
    }
}

// The texts name the generator as its file is called, so that on Linux they
// send the operator to a program that is there: the packaged zavi, a copy
// named who, and a ZAVI.EXE kept under its DOS name.
TEST(ErrorReport, TheTextsNameTheGeneratorAsItsFileIsCalled) {
    for (const std::string name : {"zavi", "who", "ZAVI.EXE"}) {
        SCOPED_TRACE(name);
        Scene scene;
        scene.programPath = scene.fake.program = scene.fake.path("bin/" + name);
        const std::string log = name == "ZAVI.EXE" ? "bin/ZAVI.ERR" : "bin/" + name + ".ERR";

        // Error 01, logged beside the program.
        EXPECT_EQ(scene.report(kConfigNotOpened, false, false), 255);
        const std::string besideLog = scene.fake.readFile(log).value_or("");
        EXPECT_NE(besideLog.find("ZAVI.CFG is located in the same directory as " + name +
                                 ".\r\n           " + name +
                                 " being run from: " + scene.programPath + ".\r\n"),
                  std::string::npos)
            << besideLog;
        EXPECT_TRUE(scene.fake.stdoutBytes.starts_with(
            "\nZAVI.ERR written to " + name + " directory because ZAVI.CFG cannot be accessed!\n"))
            << scene.fake.stdoutBytes;

        // Error 03 in the work directory's log, after which that log cannot
        // be opened either.
        EXPECT_EQ(scene.report(kArgumentsGiven), 255);
        EXPECT_NE(scene.workLog().value_or("").find(
                      "file.  ZAVI.CFG must reside in the same directory as " + name + ".\r\n"),
                  std::string::npos);
        scene.fake.stdoutBytes.clear();
        scene.config.workDirectory = scene.fake.path("missing");
        EXPECT_EQ(scene.report(kArgumentsGiven), 255);
        EXPECT_NE(scene.fake.stdoutBytes.find(
                      "as your " + name +
                      ".  I can only assume this because I can't even open an error\n"),
                  std::string::npos)
            << scene.fake.stdoutBytes;
    }
}

TEST(ErrorReport, UnusableWorkDirectoryLogsError09AndThenTheFirstErrorBesideTheProgram) {
    struct Case {
        int state;
        bool nodeRead;
        std::string nodeEnd;  // both entries take the first error's header form
    };
    // One state with a known node and two without. Error 09 has no header form of its own: for
    // state 2 both entries must say "Node?!".
    for (const Case& c : std::vector<Case>{{4, true, "7!"}, {2, false, "?!"}, {10, false, "?!"}}) {
        SCOPED_TRACE("error state " + std::to_string(c.state));
        Scene scene;
        // Nothing creates this directory, so the log in it cannot be opened although the
        // configuration was read.
        scene.config.workDirectory = scene.fake.path("missing");

        EXPECT_EQ(scene.report(c.state, true, c.nodeRead), 255);

        const std::string failedLog = scene.workLogPath();
        // One file receives both entries, error 09 first with the path that failed, then the error
        // that ended the run.
        EXPECT_EQ(scene.besideLog(), kLogSeparator + Scene::header(c.nodeEnd) +
                                         scene.text(9, failedLog) + kLogSeparator +
                                         Scene::header(c.nodeEnd) + scene.text(c.state));
        EXPECT_FALSE(scene.fake.exists("missing"));

        char fatalLine[40];
        std::snprintf(fatalLine, sizeof fatalLine, "\nZAVI !FATAL! ERROR %.2d.\n", c.state);
        // The order on the console: the log that failed, error 09, the notice that the program's
        // directory is used instead, and only then the first error with the path of the log that
        // was written.
        EXPECT_EQ(scene.fake.stdoutBytes, scene.firstLogFailure(failedLog) +
                                              "\nZAVI !FATAL! ERROR 09.\n" + kBesideNotice +
                                              fatalLine + "Please review " + scene.besideLogPath() +
                                              " to determine the error.\n");
        // Two errors are reported, but there is one beep and one wait for both.
        EXPECT_EQ(scene.fake.tones, kBeep);
        EXPECT_EQ(scene.fake.sleeps, std::vector<int>{3000});
    }
}

TEST(ErrorReport, NoUsableLogAtAllLeavesTheWholeAccountOnTheConsole) {
    const std::string secondFailureEnd =
        "I tried again to open an ZAVI.ERR for error logging, but again was not\n"
        "successful.  This is a very serious error!  Please check your setup, and\n"
        "contact your system operator or the author of ZAVI if you need help.\n";

    {
        SCOPED_TRACE("error 04");
        Scene scene;
        // Makes appending fail by file name, so neither the log in the work directory nor the one
        // beside the program can be opened.
        scene.fake.failAppends = {"ZAVI.ERR"};

        EXPECT_EQ(scene.report(4), 255);

        // With no log to point to, the account ends with the second failure: there is no line for
        // error 04 and no "Please review". The beep is still heard, but the three-second wait is
        // left out.
        EXPECT_EQ(scene.fake.stdoutBytes, scene.firstLogFailure(scene.workLogPath()) +
                                              "\nZAVI !FATAL! ERROR 09.\n" + kBesideNotice +
                                              "\nCannot open " + scene.besideLogPath() +
                                              " file.\n" + secondFailureEnd);
        EXPECT_FALSE(scene.fake.exists("work/ZAVI.ERR"));
        EXPECT_FALSE(scene.fake.exists("bin/ZAVI.ERR"));
        EXPECT_EQ(scene.fake.tones, kBeep);
        EXPECT_TRUE(scene.fake.sleeps.empty());
    }
    {
        // Error 01 looks beside the program first, and there again.
        SCOPED_TRACE("error 01");
        Scene scene;
        scene.fake.failAppends = {"ZAVI.ERR"};

        EXPECT_EQ(scene.report(1, false, false), 255);

        const std::string cannotOpen = "\nCannot open " + scene.besideLogPath() + " file.\n";
        // The notice appears twice because both attempts are made beside the program, and both
        // failures name the same path. The work directory is unknown, so the advice asks for a
        // writable log instead.
        EXPECT_EQ(scene.fake.stdoutBytes,
                  kBesideNotice + scene.firstLogFailure(scene.besideLogPath(), false) +
                      "\nZAVI !FATAL! ERROR 09.\n" + kBesideNotice + cannotOpen + secondFailureEnd);
        EXPECT_FALSE(scene.fake.exists("bin/ZAVI.ERR"));
        EXPECT_EQ(scene.fake.tones, kBeep);
        EXPECT_TRUE(scene.fake.sleeps.empty());
    }
}

// Every path is quoted as the file system names it, whatever letter case or
// separator ZAVI.CFG wrote: the parts that exist as they are on disk, the
// others as given, "/" between them, a drive letter as its directory.
TEST(ErrorReport, PathsAreQuotedAsTheFileSystemNamesThem) {
    struct Case {
        std::string name;
        std::string workDirectory;  // as ZAVI.CFG gives it, below the scene's root
        std::string quoted;         // as the texts must quote it, below the root
    };
    // The directory on disk is "work". In the last case "Work" is quoted as "work", its name on
    // disk, while "NEW" does not exist and keeps the letters it was given.
    const std::vector<Case> cases = {
        {"other letter case", "/WORK", "/work"},
        {"backslashes", "\\Work", "/work"},
        {"drive letter", "C:\\WORK", "/work"},
        {"a part that does not exist", "/Work/NEW", "/work/NEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const std::string root = scene.fake.root().string();
        const bool drive = c.workDirectory.starts_with("C:");
        if (drive) {
            // Gives the drive letter its directory, so that "C:\WORK" leads to work below the
            // temporary root.
            scene.fake.env["ZAVI_DRIVE_C"] = root;
        }
        // A path with a drive is complete already; the others need the root in front. In the
        // backslash case this mixes both separators in one path.
        scene.config.workDirectory = drive ? c.workDirectory : root + c.workDirectory;
        const std::string quoted = root + c.quoted;

        EXPECT_EQ(scene.report(kSpeedFileNotCreated), 255);

        const std::string& console = scene.fake.stdoutBytes;
        // Only the case with the missing part cannot open the log in the work directory; its entry
        // is looked for beside the program.
        const std::optional<std::string> log =
            c.quoted == "/work" ? scene.workLog() : scene.besideLog();
        ASSERT_TRUE(log) << console;
        // Searched for rather than compared, since in the case of the missing part error 09 stands
        // before this entry.
        EXPECT_NE(log->find("Error 04 = Could not create " + quoted + "/ZAVI7.DAT.\r\n"),
                  std::string::npos)
            << *log;
        EXPECT_NE(log->find("Please make sure that \"" + quoted + "\" is the correct\r\n"),
                  std::string::npos)
            << *log;
        if (c.quoted == "/work") {
            EXPECT_NE(console.find("Please review " + quoted + "/ZAVI.ERR to determine"),
                      std::string::npos)
                << console;
        } else {
            // The log in the missing directory cannot be opened, so the quoted path is checked in
            // the two console lines that name it, not in "Please review".
            EXPECT_NE(console.find("Cannot open " + quoted + "/ZAVI.ERR file."), std::string::npos)
                << console;
            EXPECT_NE(console.find("Make sure that: " + quoted + " is indeed your"),
                      std::string::npos)
                << console;
        }
    }
}

// The log beside the program follows the program's name (zavi gives
// zavi.ERR), and one that exists under another letter case is that log: the
// texts name the file that was written.
TEST(ErrorReport, TheLogBesideTheProgramIsNamedAsTheFileItIs) {
    for (const std::string existing : {"", "ZAVI.ERR"}) {
        SCOPED_TRACE(existing.empty() ? "no log yet" : existing);
        Scene scene;
        // A lower-case name without an extension: the log becomes "zavi.ERR", unless "ZAVI.ERR" is
        // there already and is taken as the same log.
        scene.programPath = scene.fake.path("bin/zavi");
        if (!existing.empty()) {
            // The file is empty, so what is read from it below was written by this report.
            scene.fake.writeFile("bin/" + existing, "");
        }
        const std::string log = scene.fake.path(existing.empty() ? "bin/zavi.ERR" : "bin/ZAVI.ERR");

        EXPECT_EQ(scene.report(kConfigNotOpened, false, false), 255);

        EXPECT_NE(scene.fake.stdoutBytes.find("Please review " + log + " to determine the error."),
                  std::string::npos)
            << scene.fake.stdoutBytes;
        // Reads by the exact path the console named, which shows that the file of that name is the
        // one written.
        const std::optional<std::string> entry = testing::readFileBytes(log);
        ASSERT_TRUE(entry);
        EXPECT_NE(entry->find("Error 01 = Could not open " + scene.fake.path("bin/ZAVI.CFG")),
                  std::string::npos)
            << *entry;
    }
}

TEST(ErrorReport, AppendsToAnExistingLog) {
    Scene scene;
    // Differs from the new entry in node, time and error, so the two cannot be taken for each
    // other.
    const std::string earlier =
        kLogSeparator + Scene::header("2!", "Mon Dec 21 08:00:00 2026") + scene.text(6);
    scene.fake.writeFile("work/ZAVI.ERR", earlier);

    EXPECT_EQ(scene.report(5), 255);

    // The earlier bytes must be unchanged, with the new entry directly behind them.
    EXPECT_EQ(scene.workLog(), earlier + kLogSeparator + Scene::header("7!") + scene.text(5));
}

TEST(ErrorReport, TimeStampIsTheLocalTimeInTwentyFourCharacters) {
    struct Case {
        LocalTime time;
        std::string stamp;
    };
    // The last number of each time is the day of the week, with 0 for Sunday, 3 for Wednesday and
    // 6 for Saturday; months count from 1. The cases also cover the zeros before a one-digit day,
    // hour, minute and second.
    const std::vector<Case> cases = {
        {{2025, 1, 5, 0, 0, 0, 0}, "Sun Jan 05 00:00:00 2025"},
        {{1999, 7, 31, 23, 59, 58, 6}, "Sat Jul 31 23:59:58 1999"},
        {{2030, 10, 9, 9, 4, 3, 3}, "Wed Oct 09 09:04:03 2030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        Scene scene;
        scene.fake.clock = c.time;
        scene.report(3);
        EXPECT_EQ(scene.workLog(), kLogSeparator + Scene::header("7!", c.stamp) + scene.text(3));
    }
}

TEST(ErrorReport, ALogThatCannotBeWrittenIsToldOnTheConsoleOnce) {
    Scene scene;
    // Room for 20 bytes: the log can be opened, but the time stamp of the header alone takes 24,
    // so the entry cannot be completed.
    scene.fake.diskSpace["ZAVI.ERR"] = 20;

    EXPECT_EQ(scene.report(6), 255);

    const std::string notice =
        "\nCould not write to " + scene.workLogPath() + " file; the error entry is incomplete.\n";
    const std::string& console = scene.fake.stdoutBytes;
    ASSERT_NE(console.find(notice), std::string::npos) << console;
    // The first and the last match are at the same place, so the notice appears once.
    EXPECT_EQ(console.find(notice), console.rfind(notice));
    // The notice must be the last thing on the console. The subtraction cannot go below zero,
    // because the assertion above found the notice in it.
    EXPECT_EQ(console.substr(console.size() - notice.size()), notice);
}

TEST(ErrorReport, ScreenShowsTheStepMessageAndTheAccountBelowTheBox) {
    Scene scene;
    scene.fake.terminal = true;
    scene.fake.utf8 = true;
    ProgressScreen progress(scene.fake);
    setUpProgressScreen(progress);
    progress.stepMessage("Creating ZAVI7.DAT file.");

    EXPECT_EQ(scene.report(4, true, true, &progress), 255);

    testing::VtScreen screen;
    screen.feed(replaceAll(scene.fake.stdoutBytes, "\n", "\r\n"));
    EXPECT_EQ(screen.text(6, 4, 37), "ZAVI ERROR PROCESSING!            ");
    EXPECT_EQ(screen.pcAttribute(6, 4), kPaneAttribute);
    EXPECT_EQ(screen.rowText(8), "");
    EXPECT_EQ(screen.rowText(9), "ZAVI !FATAL! ERROR 04.");
    EXPECT_EQ(screen.rowText(10).rfind("Please review ", 0), 0u) << screen.screenText();
    EXPECT_EQ(screen.cell(9, 1).background, testing::kDefaultColour);
}

}  // namespace
}  // namespace zavi
