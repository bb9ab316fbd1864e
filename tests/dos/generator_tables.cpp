/*
 * Runs the generator on the same boards under Linux and on a DOS machine, and expects equal exit
 * codes, output and files. generatorGroups builds the table of boards and faults, and
 * expectWhatTheLinuxGeneratorWrites takes one group through three phases: lay out each case in a
 * folder of its own below two scratch roots, run both sides at the same time, then compare case by
 * case. Each root plays drive C:, and a case's index ties together its folder, its DOS step and
 * its Linux future. The Linux result is also held against the exit code and file names in the
 * table, so a mistake shared by both programs can still show.
 */
#include "dos/generator_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <regex>
#include <utility>

#include "platform/cp437.h"
#include "support/board_parts.h"
#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {

namespace fs = std::filesystem;

namespace {

// The floppy disk of a board whose display directory is A:, on Linux.
constexpr const char* kFloppyFolder = "FLOPPY";

// Every file below the board's folder but the programs (.EXE), by its path
// below the folder; the logs without their time stamps and in their DOS
// words.
std::vector<std::pair<std::string, std::string>> filesBelow(const fs::path& folder,
                                                            const DriveDirectories& drives) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && !name.ends_with(".EXE")) {
            const std::string bytes = readFileBytes(entry.path()).value_or("");
            // Logs hold times and Linux paths, which differ between the two runs by nature, so
            // they are normalised first. All other files must match byte for byte.
            files.emplace_back(name, name.ends_with("ZAVI.ERR")
                                         ? asOnDos(withoutTimeStamps(bytes), drives)
                                         : bytes);
        }
    }
    // Directory iteration has no fixed order, and the caller pairs the two lists by index, so both
    // must be sorted alike.
    std::sort(files.begin(), files.end());
    return files;
}

// Every file below `folder`, by its path below it, as its bytes.
std::map<std::string, std::string> bytesBelow(const fs::path& folder) {
    // Unlike filesBelow this keeps programs and leaves logs untouched: the maps serve to find what
    // an alteration changed and to write those bytes back later.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] =
                readFileBytes(entry.path()).value_or("");
        }
    }
    return files;
}

// The -1 is no exit code a program can return, so an outcome that was never filled in cannot pass
// for a run.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

// The bulletins' sizes when the board is written whole: the Linux zavi on a
// copy of the board of its own, with the display directory on drive C:.
std::pair<std::uintmax_t, std::uintmax_t> bulletinSizes(const BoardCase& c) {
    ScratchDirectory root("zavi-sizes-");
    // The case's alteration, arguments and program name are not applied here, and the sizes are
    // read under node 1's file names. A board for the full floppy must therefore run on node 1 and
    // succeed as it stands.
    layOutBoard(onDriveC(c.board, "B01", false), root.path());
    installCopy(builtProgram("zavi"), root.path() / "B01/ZAVI/ZAVI.EXE");
    const ProgramOutcome run =
        runProgram({.argv = {(root.path() / "B01/ZAVI/ZAVI.EXE").string()},
                    .workingDirectory = (root.path() / "B01/HOST").string(),
                    .environment = {"ZAVI_DRIVE_C=" + root.path().string(), "ZAVI_BOARD_NAME"}});
    if (run.exitCode != 0) {
        // gtest's ASSERT macros need a function returning void, so a failed run is reported by an
        // exception, which fails the test that called.
        throw std::runtime_error("the board for the full disk does not run: " + run.output);
    }
    return {fs::file_size(root.path() / "B01/DISPLAY/SFNOD1.BBS"),
            fs::file_size(root.path() / "B01/DISPLAY/SFNOD1.CLR")};
}

Outcome runLinux(const fs::path& root, const std::string& folder, const BoardCase& c,
                 std::optional<std::uintmax_t> fileSizeLimit) {
    const fs::path program = root / folder / "ZAVI" / c.program;
    // A bare name leaves finding the program to PATH, set below; otherwise the full path is given.
    std::vector<std::string> argv = {c.foundOnPath ? c.program : program.string()};
    if (!c.arguments.empty()) {
        argv.push_back(c.arguments);
    }
    if (fileSizeLimit) {
        // A file may not grow beyond the limit: the write that would makes
        // it fails (EFBIG, with SIGXFSZ ignored), as on a full disk.
        const std::string limit = std::to_string(*fileSizeLimit);
        // With sh -c, the first word after the script becomes $0 and the rest $@, so the program
        // and its argument already in argv reach exec unchanged, spaces included. The ignored
        // signal stays ignored across exec, which is why the trap must come first. The limit holds
        // for each file by itself, not for their sum.
        argv.insert(argv.begin(), {"/bin/sh", "-c",
                                   "trap '' XFSZ; exec prlimit --fsize=" + limit + ":" + limit +
                                       " \"$0\" \"$@\""});
    }
    // Drive A: is named for every case, but its folder is created only for a full floppy. For a
    // case with an empty drive the path leads nowhere, which stands for the missing disk.
    std::vector<std::string> environment = {"ZAVI_DRIVE_C=" + root.string(),
                                            "ZAVI_DRIVE_A=" + (root / kFloppyFolder).string(),
                                            "LC_ALL=C.UTF-8"};
    if (c.foundOnPath) {
        environment.push_back("PATH=" + program.parent_path().string() + ":/usr/bin:/bin");
    }
    // The table holds board names in code page 437, as DOS takes them, so the Linux side gets them
    // converted to UTF-8. A case without a name passes the variable's bare name with no equals
    // sign, not an empty value.
    environment.push_back(c.boardName ? "ZAVI_BOARD_NAME=" + cp437ToUtf8(*c.boardName)
                                      : std::string("ZAVI_BOARD_NAME"));
    const ProgramOutcome run = runProgram({.argv = argv,
                                           .workingDirectory = (root / folder / "HOST").string(),
                                           .environment = environment});
    return {run.exitCode, run.output};
}

// The stand-in host's control file for case `c` on drive C: (\Bnn.CTL),
// its report (\Bnn.REP) and the other node's entry (\Bnn.OTH) beside the
// case's folder; the command that starts it, with the door's command.
std::string hostStandIn(const fs::path& driveC, const std::string& folder, const BoardCase& c,
                        const std::string& door) {
    fs::create_directories(driveC / "TOOLS");
    installCopy(dosBuildDirectory() / "dos-tests" / "STANDIN.EXE", driveC / "TOOLS/STANDIN.EXE");
    std::string control;
    for (std::string line : c.host) {
        // Replaces each {} in the line with the case's folder, so one table row works wherever the
        // case lands in its group. The loop ends because a folder name such as B01 holds no {}
        // itself.
        for (std::size_t at; (at = line.find("{}")) != std::string::npos;) {
            line.replace(at, 2, folder);
        }
        control += line + "\r\n";
    }
    if (!c.othersLogEntry.empty()) {
        writeFileBytes(driveC / (folder + ".OTH"), c.othersLogEntry);
        // The path is relative to the case's HOST directory, where the step runs. The APPEND line
        // stands before RUN, so the other node's entry precedes the door's own in the log; the
        // comparison puts it at the front of the Linux log to match.
        control += "APPEND ..\\WORK\\ZAVI.ERR \\" + folder + ".OTH\r\n";
    }
    // RUN goes last, after the case's own lines, the APPEND and the REPORT. The door's command
    // must be complete by now, arguments included, since it is written into the control file.
    control += "REPORT \\" + folder + ".REP\r\nRUN " + door + "\r\n";
    writeFileBytes(driveC / (folder + ".CTL"), control);
    return "\\TOOLS\\STANDIN.EXE \\" + folder + ".CTL";
}

// The lines the stand-in's report must hold, and the screen it kept.
void expectTheHostsReport(const fs::path& driveC, const std::string& folder, const BoardCase& c) {
    // A missing report becomes a text that matches no expected line, so it fails with a readable
    // message.
    const std::string report = readFileBytes(driveC / (folder + ".REP")).value_or("(no report)");
    for (const std::string& line : c.reported) {
        // The table's lines are regular expressions, so dots and brackets in them are special. The
        // line start before and the CR LF after make the whole line match; a line with a bare | at
        // its top level would escape these anchors and needs parentheses of its own.
        EXPECT_TRUE(std::regex_search(report, std::regex("(^|\n)" + line + "\r\n")))
            << "the host's report lacks a line \"" << line << "\":\n"
            << report;
    }
    EXPECT_EQ(report.find("error "), std::string::npos) << report;
    if (c.retryShownWhenLetGo) {
        const std::string screen = readFileBytes(driveC / (folder + ".S1")).value_or("");
        std::string text;
        // A text screen is stored as pairs of character and attribute, so only the even bytes are
        // text: 'R', 07, 'E', 07 gives "RE". Rows follow each other without a break.
        for (std::size_t i = 0; i < screen.size(); i += 2) {
            text += screen[i];
        }
        EXPECT_NE(text.find("RETRYING FOR UNLOCK!"), std::string::npos)
            << "the screen when the host let go:\n"
            << text << "\nthe host's report:\n"
            << report;
    }
}

}  // namespace

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Group and
// outside the unnamed one. Without it, failure messages and test lists would show a dump of the
// parameter.
void PrintTo(const Group& group, std::ostream* os) {
    *os << group.name;
}

// Works on its own copy of the board, so the table stays unchanged. The directories are paths
// below a root and the texts are the same places as DOS names them: folder B01 gives B01/WORK and
// C:\B01\WORK. With the floppy only the display text changes, to A:.
Board onDriveC(Board board, const std::string& folder, bool displayOnFloppy) {
    board.hostDirectory = folder + "/HOST";
    board.workDirectory = folder + "/WORK";
    board.displayDirectory = folder + "/DISPLAY";
    board.programDirectory = folder + "/ZAVI";
    board.workDirectoryText = "C:\\" + folder + "\\WORK";
    board.displayDirectoryText = displayOnFloppy ? "A:" : "C:\\" + folder + "\\DISPLAY";
    return board;
}

void expectWhatTheLinuxGeneratorWrites(const Group& group, const DosMachine& machine) {
    ScratchDirectory linuxRoot("zavi-linux-");
    ScratchDirectory dosRoot("zavi-dos-");
    std::vector<std::optional<std::uintmax_t>> limits(group.cases.size());
    std::vector<std::uintmax_t> colourSizes(group.cases.size());
    // The host's files as they were before asTheDoorFindsIt, by case.
    std::vector<std::map<std::string, std::string>> hostsFiles(group.cases.size());
    // The options, and with them the floppy image, belong to the whole group, because all its
    // cases run in one DOS session. A group can hold only one case with a full floppy, and none
    // with an empty drive beside it.
    DosBoxOptions options{.cycles = group.cycles};
    std::vector<DosStep> steps;
    for (std::size_t i = 0; i < group.cases.size(); ++i) {
        const BoardCase& c = group.cases[i];
        const std::string folder = caseFolder('B', i);
        const Board board =
            onDriveC(c.board, folder, c.displayOnFullFloppy || c.displayOnEmptyDrive);
        // Both roots get the same layout and the same alteration, so any later difference comes
        // from the programs. The alteration runs before the programs are copied in, so it cannot
        // touch them, and it must work on either root.
        for (const fs::path& root : {linuxRoot.path(), dosRoot.path()}) {
            layOutBoard(board, root);
            if (c.alter) {
                c.alter(root / folder);
            }
        }
        if (c.asTheDoorFindsIt) {
            // What the alteration changes or removes is the host's, which
            // the door only reads: it is put back after the Linux run.
            const fs::path onLinux = linuxRoot.path() / folder;
            const std::map<std::string, std::string> before = bytesBelow(onLinux);
            c.asTheDoorFindsIt(onLinux);
            const std::map<std::string, std::string> after = bytesBelow(onLinux);
            for (const auto& [name, bytes] : before) {
                // Records files that were removed or whose bytes changed, with their earlier
                // content. A file the alteration adds is not in the first snapshot, so it is
                // neither recorded nor taken away again.
                if (const auto now = after.find(name); now == after.end() || now->second != bytes) {
                    hostsFiles[i][name] = bytes;
                }
            }
        }
        // Both programs are installed under the case's name, .EXE on Linux too, since the name can
        // decide which configuration is read. filesBelow leaves .EXE files out, so the two
        // different binaries are never compared.
        installCopy(builtProgram("zavi"), linuxRoot.path() / folder / "ZAVI" / c.program);
        installCopy(dosBuildDirectory() / "ZAVI.EXE", dosRoot.path() / folder / "ZAVI" / c.program);
        installCopy(dosBuildDirectory() / "HDPMI32.EXE",
                    dosRoot.path() / folder / "ZAVI/HDPMI32.EXE");
        if (c.displayOnFullFloppy) {
            // Room for the plain bulletin and all of the colour bulletin but
            // its last cluster: the colour bulletin's last write runs out
            // of disk. On Linux, a limit between the two sizes.
            const auto [plain, colour] = bulletinSizes(c);
            // Rounds up, as a file occupies whole clusters. If a cluster had 1024 bytes, files of
            // 2500 and 4000 bytes would take 3 and 4, and the room would be 6.
            const auto clusters = [](std::uintmax_t bytes) {
                return static_cast<int>((bytes + kFloppyClusterBytes - 1) / kFloppyClusterBytes);
            };
            const int room = clusters(plain) + clusters(colour) - 1;
            // Also keeps the count handed to floppyImage from going below zero.
            ASSERT_LE(room, kFloppyFreeClusters) << "the board is too large for the floppy";
            writeFileBytes(dosRoot.path() / "A.IMG", floppyImage(kFloppyFreeClusters - room));
            options.floppyImage = dosRoot.path() / "A.IMG";
            fs::create_directories(linuxRoot.path() / kFloppyFolder);
            // Halfway works because the colour bulletin is the larger one: with 3000 and 5000
            // bytes the limit is 4000, so the plain bulletin passes whole and the colour bulletin
            // is cut off.
            limits[i] = (plain + colour) / 2;
            colourSizes[i] = colour;
        }
        // The captured output goes to the root of the drive, beside the case's folder, as do the
        // host's control file and report. Inside the folder they would count as files the
        // generator wrote.
        DosStep step{.command = c.foundOnPath ? c.program : "\\" + folder + "\\ZAVI\\" + c.program,
                     .output = "\\" + folder + ".OUT",
                     .directory = "\\" + folder + "\\HOST"};
        if (c.foundOnPath) {
            step.environment.push_back("PATH=C:\\" + folder + "\\ZAVI");
        }
        if (!c.arguments.empty()) {
            step.command += " " + c.arguments;
        }
        if (c.boardName) {
            step.environment.push_back("ZAVI_BOARD_NAME=" + *c.boardName);
        }
        if (!c.host.empty()) {
            step.command = hostStandIn(dosRoot.path(), folder, c, step.command);
        }
        if (c.retryShownWhenLetGo) {
            step.output.clear();  // the progress screen is drawn on the console
        }
        steps.push_back(step);
    }

    std::vector<std::future<Outcome>> onLinux;
    for (std::size_t i = 0; i < group.cases.size(); ++i) {
        // The cases can run side by side because each has its own folder. The case is passed by
        // reference, which is sound since a future from std::async waits for its thread when
        // destroyed: if the assertion below returns early, the futures, declared after the scratch
        // directories, finish before those are removed.
        onLinux.push_back(std::async(std::launch::async, runLinux, linuxRoot.path(),
                                     caseFolder('B', i), std::cref(group.cases[i]), limits[i]));
    }
    const DosBoxOutcome run = machine.run(dosRoot.path(), steps, options);
    ASSERT_TRUE(run.finished) << machine.name << ": " << run.log;

    // The floppy folder lies inside the root, so the longer path is listed before its own prefix.
    const DriveDirectories linuxDrives = {{linuxRoot.path() / kFloppyFolder, "A:"},
                                          {linuxRoot.path(), "C:"}};
    for (std::size_t i = 0; i < group.cases.size(); ++i) {
        const BoardCase& c = group.cases[i];
        const std::string folder = caseFolder('B', i);
        SCOPED_TRACE(c.name + " (" + folder + ")");
        // Waits for this case's Linux run, so the changes to its folder further down cannot
        // disturb it. An exception thrown in the thread comes out here.
        const Outcome linux = onLinux[i].get();
        EXPECT_EQ(linux.exitCode, c.exitCode) << linux.output;
        if (!c.host.empty()) {
            expectTheHostsReport(dosRoot.path(), folder, c);
        }
        // Looking on Linux is enough: the comparison of the two file lists below carries the
        // demand over to DOS.
        for (const std::string& name : c.written) {
            EXPECT_TRUE(fs::exists(linuxRoot.path() / folder / name)) << name;
        }
        // Applies whether or not the case has host lines, while on DOS the entry is written only
        // by hostStandIn. A case with such an entry therefore needs host lines as well.
        if (!c.othersLogEntry.empty()) {
            const fs::path log = linuxRoot.path() / folder / "WORK/ZAVI.ERR";
            writeFileBytes(log, c.othersLogEntry + readFileBytes(log).value_or(""));
        }
        // Must come after the run and before the folders are listed, or the altered files would
        // show up as differences.
        for (const auto& [name, bytes] : hostsFiles[i]) {
            writeFileBytes(linuxRoot.path() / folder / name, bytes);
        }
        EXPECT_EQ(run.steps[i].exitCode, linux.exitCode);
        if (!c.retryShownWhenLetGo) {
            EXPECT_EQ(readFileBytes(dosRoot.path() / (folder + ".OUT")).value_or("(no output)"),
                      asOnDos(linux.output, linuxDrives));
        }
        const auto dosFiles = filesBelow(dosRoot.path() / folder, {{dosRoot.path(), "C:"}});
        const auto linuxFiles = filesBelow(linuxRoot.path() / folder, linuxDrives);
        EXPECT_EQ(dosFiles.size(), linuxFiles.size());
        // Compares as far as both lists go, even when the counts differ. One extra file shifts all
        // later pairs, so the first pair of unequal names is the one to look at: A, B, C against
        // A, C first differs at B.
        for (std::size_t f = 0; f < std::min(dosFiles.size(), linuxFiles.size()); ++f) {
            SCOPED_TRACE(linuxFiles[f].first);
            EXPECT_EQ(dosFiles[f].first, linuxFiles[f].first);
            EXPECT_EQ(dosFiles[f].second, linuxFiles[f].second);
        }
        // The floppy lies outside the case's folder on both sides, so the comparison above has not
        // seen the bulletins.
        if (c.displayOnFullFloppy) {
            // The plain bulletin went to the disk whole before the colour
            // bulletin's last write found it full.
            const std::string image = readFileBytes(dosRoot.path() / "A.IMG").value_or("");
            EXPECT_EQ(floppyFile(image, "SFNOD1.BBS"),
                      readFileBytes(linuxRoot.path() / kFloppyFolder / "SFNOD1.BBS"));
            // Only a size below the whole is asked for, not equality with Linux, because the disk
            // and the file size limit cut the bulletin at different places.
            EXPECT_LT(floppyFile(image, "SFNOD1.CLR").value_or("").size(), colourSizes[i]);
        }
    }
}

namespace {

// ---- The boards ------------------------------------------------------------

std::vector<BoardUser> someUsers() {
    // Nodes refer to these users by index from 0, so their order matters. The last number is the
    // count of calls: index 2 has 0 and index 3 has -1, which the boards about calls rely on.
    return {person("Ann Example", "Springfield"), person("Bob Sample", "Rome", 99, 1234),
            person("Carla Caller", "Lund", 20, 0), person("Dan Door", "Oslo", -5, -1)};
}

// Callers sit on nodes 1 and 3, free nodes are 2 and 4. Many boards start from a copy and change
// nodes by index, so a new order here would change what they test.
Board callersAndFreeNodes() {
    Board board;
    board.users = someUsers();
    board.nodes = {callerNode(0, 'D', "2400 \r\n"), emptyNode("Free for a caller"),
                   callerNode(1, 'T', "14400 \r\n"), emptyNode("Sysop only", "90")};
    return board;
}

std::vector<BoardCase> goodRuns() {
    std::vector<BoardCase> cases;
    cases.push_back({"callers and free nodes",
                     callersAndFreeNodes(),
                     0,
                     {"DISPLAY/SFNOD1.BBS", "DISPLAY/SFNOD1.CLR", "WORK/ZAVI1.DAT"}});

    Board activities;
    activities.users = someUsers();
    const std::uint8_t codes[] = {'L', 'D', 'F', 'T', 'R',  'N', 'C',  'U',
                                  'Q', 'W', 'c', 'w', 0x00, 'Z', 0xFF, 0x1B};
    for (std::uint8_t code : codes) {
        // The remainder only picks one of the four users: 'L' is 76 and gives user 0, 'F' is 70
        // and gives user 2, 0xFF gives user 3.
        activities.nodes.push_back(callerNode(static_cast<std::int16_t>(code % 4), code));
    }
    cases.push_back({"every activity, in either case, and codes of none", activities});

    Board calls = callersAndFreeNodes();
    calls.flagsLine = "NNT";
    calls.nodes.push_back(callerNode(2, 'L'));  // no calls yet
    calls.nodes.push_back(callerNode(3, 'R'));  // a negative count
    cases.push_back({"calls in the last field, a new caller among them", calls});

    Board otherLetter = calls;
    otherLetter.flagsLine = "YYx";
    cases.push_back(
        {"another last-field letter shows calls; clear and closing pause", otherLetter});

    Board levels;
    levels.users = someUsers();
    levels.dropSecurityLevel = "50";
    // The caller's level is tried at its edge: 50 is equal and 51 is one above, with a negative
    // level and one that is no number besides.
    levels.nodes = {emptyNode("Sysop only", "90"),  emptyNode("Members from 50", "50"),
                    emptyNode("Open to all", "-5"), emptyNode("A level of no number", "abc"),
                    emptyNode("Just above", "51"),  callerNode(1, 'C')};
    cases.push_back({"private levels against the caller's level of 50", levels});

    Board pages;
    pages.users = someUsers();
    pages.flagsLine = "YYS";
    for (int node = 0; node < 50; ++node) {
        pages.nodes.push_back(node % 3 == 0 ? callerNode(static_cast<std::int16_t>(node % 4), 'F')
                                            : emptyNode("Waiting " + std::to_string(node)));
    }
    cases.push_back({"page pauses on a board of 50 nodes", pages});

    Board large;
    for (int user = 0; user < 200; ++user) {
        large.users.push_back(
            person("Caller " + std::to_string(user), "Town " + std::to_string(user % 17),
                   static_cast<std::int16_t>(user), static_cast<std::int16_t>(user * 3)));
    }
    // Different divisors mix users, activities and speeds. Index 1 and every fourth after it are
    // free, 250 in all; index 7 is a caller with user 7, activity 'U' and 2400 * 2 = 4800.
    for (int node = 0; node < 999; ++node) {
        large.nodes.push_back(node % 4 == 1
                                  ? emptyNode("Node " + std::to_string(node + 1) + " is free")
                                  : callerNode(static_cast<std::int16_t>(node % 200),
                                               "LDFTRNCUQW"[node % 10],
                                               std::to_string(2400 * (node % 6 + 1)) + " \r\n"));
    }
    cases.push_back({"999 nodes", large});

    Board hostile;
    // Some literals are split after a hex escape because the escape takes in all hex digits that
    // follow: \x0C written together with "feed" would swallow the f, both e's and the d.
    hostile.users = {
        person("\x1B[2JEsc\x1B[5mape",
               "Form\x0C"
               "feed\x10pause"),
        person("Line\r\nend\x7F"
               "del",
               "\x82\x94\x81 \xE1\xFE city"),
        person(std::string(30, 'N'), std::string(30, 'C')),
        person("Short", "Town"),
    };
    // The length is stored apart from the text, so it can contradict it: here it claims more than
    // the field holds, and below a city has text but length 0.
    hostile.users[2].nameLength = 200;  // beyond the field
    hostile.users[3].cityLength = 0;
    hostile.nodes = {callerNode(0, 'L', "\x1B[31m9600\r\n"),
                     callerNode(1, 'D', "1234567890123\r\n"), callerNode(2, 'F', "28800E\r\n"),
                     callerNode(3, 'T', ""), emptyNode("Free\x1B[5m node\x0C", "0")};
    cases.push_back({"hostile names, cities, speed files and node texts", hostile});

    Board missingSpeedFiles = callersAndFreeNodes();
    // Index 2 is the caller on node 3. This board also runs on node 2, so the expected files carry
    // a 2 in their names.
    missingSpeedFiles.nodes[2].speedFile.reset();
    missingSpeedFiles.nodes.push_back(callerNode(3, 'W', std::nullopt));
    missingSpeedFiles.dropNodeText = "2";
    cases.push_back({"callers without speed files, run on node 2",
                     missingSpeedFiles,
                     0,
                     {"DISPLAY/SFNOD2.BBS", "DISPLAY/SFNOD2.CLR", "WORK/ZAVI2.DAT"}});

    Board noNumber = callersAndFreeNodes();
    noNumber.nodeCountText = "abc";
    cases.push_back({"a node count of no number gives a row for node 1", noNumber});

    Board shortFiles = callersAndFreeNodes();
    // Four lengths disagree: 7 nodes are claimed, 4 are described, 3 have status records and 2
    // have pairs. Node 3 thus has a status record without a pair, and nodes 4 to 7 have neither.
    shortFiles.nodeCountText = "7";
    shortFiles.statusRecordsWritten = 3;
    shortFiles.nodePairsWritten = 2;
    cases.push_back({"more nodes than status records and pairs of ZAVI.CFG", shortFiles});

    Board lineEnds = callersAndFreeNodes();
    lineEnds.configLineEnd = "\n";
    cases.push_back({"ZAVI.CFG with LF line ends and an end-of-file mark",
                     lineEnds,
                     0,
                     {},
                     [](const fs::path& folder) {
                         // Byte 1A is the DOS end-of-file mark, and the text after it shows
                         // whether reading goes on past it.
                         const fs::path config = folder / "ZAVI/ZAVI.CFG";
                         writeFileBytes(config, readFileBytes(config).value_or("") +
                                                    "\x1A"
                                                    "after the mark\r\n");
                     }});

    Board local = callersAndFreeNodes();
    local.dropSpeed = "0";
    local.dropTrueFlag = "TRUE";
    local.dropNodeText = "3";
    cases.push_back({"a local caller with error correction, run on node 3", local});

    BoardCase named{"a board name from ZAVI_BOARD_NAME", callersAndFreeNodes()};
    // Bytes above 7F make the two routes differ: DOS gets them as they are, Linux gets them as
    // UTF-8.
    named.boardName = "Z\x94ld S\xA0rk\xA0ny BBS";
    cases.push_back(named);

    BoardCase renamed{"the program copied as WHO.EXE reads WHO.CFG",
                      callersAndFreeNodes(),
                      0,
                      {},
                      [](const fs::path& folder) {
                          fs::rename(folder / "ZAVI/ZAVI.CFG", folder / "ZAVI/WHO.CFG");
                      }};
    // The program's name and the renamed configuration belong together; changing one alone leaves
    // the program without its configuration.
    renamed.program = "WHO.EXE";
    cases.push_back(renamed);

    BoardCase onPath{"started by its name, found along PATH", callersAndFreeNodes()};
    onPath.foundOnPath = true;
    cases.push_back(onPath);
    return cases;
}

// Removing a file that is not there is no error. A misspelt name would leave the board whole, and
// the case would then fail by its exit code.
void removeFile(const fs::path& path) {
    fs::remove(path);
}

}  // namespace

// Each group is one test and one DOS session. The numbers in the titles are labels: the table
// itself demands only exit code 255 and the named log, while the log's text is compared between
// the two programs.
std::vector<Group> generatorGroups() {
    const Board board = callersAndFreeNodes();
    const std::vector<std::string> workLog = {"WORK/ZAVI.ERR"};
    // For the cases that take away ZAVI.CFG or the WORK directory, where the log is expected
    // beside the program instead.
    const std::vector<std::string> programLog = {"ZAVI/ZAVI.ERR"};

    // Two faults at once show which check comes first.
    BoardCase argumentAndNoDropFile{"02, not 03: an argument and no SFDOORS.DAT", board, 255,
                                    workLog,
                                    [](const fs::path& f) { removeFile(f / "HOST/SFDOORS.DAT"); }};
    argumentAndNoDropFile.arguments = "X";
    BoardCase argument{"03: an argument", board, 255, workLog};
    argument.arguments = "X";
    Board unusableNode = board;
    unusableNode.dropNodeText = "1\\..";

    BoardCase longName{"14: ZAVI_BOARD_NAME longer than 30 characters", board, 255, workLog};
    // One character more than the limit of 30.
    longName.boardName = std::string(31, 'B');

    Board fullDisk;
    fullDisk.users = someUsers();
    // All 300 nodes are callers, for large bulletins. Both must still fit the floppy's free
    // clusters but for one, or the layout stops at its assertion.
    for (int node = 0; node < 300; ++node) {
        fullDisk.nodes.push_back(callerNode(static_cast<std::int16_t>(node % 4), 'L'));
    }
    BoardCase noDisk{"07: the display directory on a drive without a disk", board, 255, workLog};
    // Sends the display directory to A: without providing an image or a floppy folder, so it
    // cannot share a group with the full floppy.
    noDisk.displayOnEmptyDrive = true;

    BoardCase full{"11: the colour bulletin does not fit the disk", fullDisk, 255, workLog};
    full.displayOnFullFloppy = true;

    return {
        {"GoodRuns", goodRuns()},
        {"FatalErrors01To03And10",
         {{"01: no ZAVI.CFG beside the program", board, 255, programLog,
           [](const fs::path& f) { removeFile(f / "ZAVI/ZAVI.CFG"); }},
          {"02: no SFDOORS.DAT", board, 255, workLog,
           [](const fs::path& f) { removeFile(f / "HOST/SFDOORS.DAT"); }},
          argumentAndNoDropFile,
          argument,
          {"10: a node that cannot be part of a file name", unusableNode, 255, workLog}},
         "fixed 20000"},
        {"FatalErrors04To09",
         {{"04: a directory under the speed file's name", board, 255, workLog,
           [](const fs::path& f) {
               // The file has to go first, as a directory cannot be created over an existing file.
               removeFile(f / "WORK/ZAVI1.DAT");
               fs::create_directory(f / "WORK/ZAVI1.DAT");
           }},
          {"09 and 04: no work directory", board, 255, programLog,
           [](const fs::path& f) { fs::remove_all(f / "WORK"); }},
          {"06: no SFUSERS.DAT", board, 255, workLog,
           [](const fs::path& f) { removeFile(f / "WORK/SFUSERS.DAT"); }},
          {"07: no display directory", board, 255, workLog,
           [](const fs::path& f) { fs::remove_all(f / "DISPLAY"); }},
          noDisk},
         "fixed 20000"},
        {"FatalErrors05And08And14",
         {{"05: no SFWHOSON.DAT in 7 attempts", board, 255, workLog,
           [](const fs::path& f) { removeFile(f / "WORK/SFWHOSON.DAT"); }},
          {"08: a directory under the colour bulletin's name", board, 255, workLog,
           [](const fs::path& f) { fs::create_directory(f / "DISPLAY/SFNOD1.CLR"); }},
          longName,
          {"no log can be opened: no work directory, a directory under ZAVI.ERR",
           board,
           255,
           {},
           [](const fs::path& f) {
               // Blocks both places for a log, so the list of expected files is empty. The
               // directory named ZAVI.ERR is no regular file and is not compared.
               fs::remove_all(f / "WORK");
               fs::create_directory(f / "ZAVI/ZAVI.ERR");
           }}},
         "fixed 20000"},
        {"FatalError11", {full}, "fixed 20000"},
    };
}

}  // namespace zavi::testing
