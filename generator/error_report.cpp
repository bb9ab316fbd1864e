// The fatal error report: console account, error log entry, beep, exit 255.
//
// The log ZAVI.ERR normally lies in the work directory. When the
// configuration could not be opened or read the work directory is unknown,
// so the log beside the program is used instead. When the chosen log cannot
// be opened, that becomes error 09, which is logged beside the program and is
// followed there by the entry of the original error. When the program does
// not even know its own path, no log can be found: the console gets the
// whole account.
//
// The paths the texts quote, and the manual they refer to, are named the way
// the system the program runs on names them (platform/message_names.h).
#include "generator/error_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "board/board_name.h"
#include "common/config.h"
#include "common/version.h"
#include "generator/progress_screen.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "platform/message_names.h"
#include "platform/refusal.h"

namespace zavi {

namespace {

constexpr int kSeparatorLength = 79;
constexpr int kLineEndsAfterRestore = 7;
constexpr int kReviewWaitMilliseconds = 3000;
constexpr std::string_view kContinuation = "           ";

// The generator as the texts name it: ZAVI.EXE on DOS, its file's name on
// Linux (platform/message_names.h).
std::string program(const RunFacts& facts) {
    return programName(facts.programPath);
}

std::string besideProgramNotice(const RunFacts& facts) {
    return "\nZAVI.ERR written to " + program(facts) +
           " directory because ZAVI.CFG cannot be accessed!\n";
}

// Two digits at least, with a leading zero, as "%.2d" prints them.
std::string twoDigits(int value) {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.2d", value);
    return buffer.data();
}

// "Tue Dec 22 13:05:09 2026": 24 characters, English names.
std::string timeStamp(const LocalTime& time) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = time.weekday >= 0 && time.weekday < 7
                          ? kDays[static_cast<std::size_t>(time.weekday)]
                          : "???";
    const char* month = time.month >= 1 && time.month <= 12
                            ? kMonths[static_cast<std::size_t>(time.month - 1)]
                            : "???";
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%s %s %02d %02d:%02d:%02d %04d", day, month,
                  time.day, time.hour, time.minute, time.second, time.year);
    return buffer.data();
}

// The host path of the log beside the program.
std::string besideProgramLog(std::string_view programPath) {
    return siblingPath(programPath, "ERR");
}

// The work directory as the texts quote it: empty while it is not known
// (the texts that quote it follow failures after ZAVI.CFG was read).
std::string quotedWorkDirectory(const RunFacts& facts, Platform& platform) {
    return facts.paths ? quotedDosPath(platform, facts.paths->workDirectory) : std::string();
}

std::string quotedDisplayDirectory(const RunFacts& facts, Platform& platform) {
    return facts.paths ? quotedDosPath(platform, facts.paths->displayDirectory) : std::string();
}

std::string entryHeader(const RunFacts& facts, const std::string& stamp) {
    std::string header = stamp;
    header += ' ';
    header += glyph::kBlackSquare;
    header += " ZAVI !FATAL! ERROR occurred on Node";
    header += facts.nodeText ? std::string(*facts.nodeText) + "!" : std::string("?!");
    header += '\n';
    return header;
}

// ---- The entries' texts ---------------------------------------------------
//
// Every error text has one shape: "Error NN = ", its first line, and each
// further line after the continuation's indent, every line ending in "\n".
// The table holds the lines of each error state, "\n" between them; in them
//   {path}      the file of the failure, quoted as the system names files
//   {program}   the generator as the texts name it
//   {from}      the program's own path, as the system gave it
//   {manual}    the manual the texts refer to
//   {version}   the generator's version
//   {work}      the work directory of ZAVI.CFG, quoted
//   {display}   the display directory of ZAVI.CFG, quoted
//   {limit}     the board name's limit
// stand for what they name. Some states are told one way or another, as
// the run knew its own path or ZAVI.CFG's work directory.

// What an entry's text is told for, besides its state.
enum class Told {
    kAlways,
    kProgramPathUnknown,  // the system did not tell the program's path
    kProgramPathKnown,
    kWorkDirectoryKnown,  // ZAVI.CFG was read
    kWorkDirectoryUnknown,
};

// The lines that come after a text: where the operator is to look.
enum class Followed {
    kByNothing,
    kByWorkDirectory,     // the work directory of ZAVI.CFG to be checked
    kByDisplayDirectory,  // the display directory of ZAVI.CFG to be checked
};

struct ErrorEntry {
    int state;
    Told told;
    // The failure names the host path the program built beside itself
    // (ZAVI.CFG, a log), not a path built from ZAVI.CFG's directories.
    bool namesHostPath;
    std::string_view lines;
    Followed followed;
};

constexpr ErrorEntry kErrorEntries[] = {
    {kConfigNotOpened, Told::kProgramPathUnknown, true,
     "The system did not tell where {program} lies, so ZAVI.CFG,\n"
     "which must lie beside it, cannot be found.  On Linux the\n"
     "program's path is read from /proc/self/exe: make sure that\n"
     "/proc is mounted where ZAVI runs.",
     Followed::kByNothing},
    {kConfigNotOpened, Told::kProgramPathKnown, true,
     "Could not open {path}.  Please make sure that\n"
     "ZAVI.CFG is located in the same directory as {program}.\n"
     "{program} being run from: {from}.\n"
     "If you have not created ZAVI.CFG, please refer to {manual} for\n"
     "information on how to create and set up this file.",
     Followed::kByNothing},
    {kDropFileNotOpened, Told::kAlways, false,
     "SFDOORS.DAT was not found.  Make sure you are running ZAVI from\n"
     "your SPITFIRE directory.  Although ZAVI can reside anywhere in\n"
     "your DOS path, you still must be in the SPITFIRE directory when\n"
     "you run ZAVI so the SFDOORS.DAT file can be found.",
     Followed::kByNothing},
    {kArgumentsGiven, Told::kAlways, false,
     "Arguments passed on command line.  ZAVI {version} uses the ZAVI.CFG\n"
     "file.  ZAVI.CFG must reside in the same directory as {program}.\n"
     "Please refer to {manual} for further information.",
     Followed::kByNothing},
    {kSpeedFileNotCreated, Told::kAlways, false, "Could not create {path}.",
     Followed::kByWorkDirectory},
    {kStatusFileNotOpened, Told::kAlways, false, "After 7 retries, could not open the {path} file.",
     Followed::kByWorkDirectory},
    {kUserFileNotOpened, Told::kAlways, false, "Could not open the {path} file.",
     Followed::kByWorkDirectory},
    {kPlainBulletinNotCreated, Told::kAlways, false, "Could not create the {path} display.",
     Followed::kByDisplayDirectory},
    {kColourBulletinNotCreated, Told::kAlways, false, "Could not create the {path} display.",
     Followed::kByDisplayDirectory},
    {kErrorLogNotOpened, Told::kWorkDirectoryKnown, true,
     "Could not open {path} error file.\n"
     "Check this path and see if your ZAVI.CFG\n"
     "is incorrect.  Make sure \"{work}\" is the\n"
     "correct path to your SPITFIRE work directory.\n"
     "The original error will now be logged in the next entry.",
     Followed::kByNothing},
    {kErrorLogNotOpened, Told::kWorkDirectoryUnknown, true,
     "Could not open {path} error file.\n"
     "Check this path and see if your ZAVI.CFG\n"
     "is incorrect.  ZAVI.CFG could not be read, so the SPITFIRE\n"
     "work directory is not known yet.\n"
     "The original error will now be logged in the next entry.",
     Followed::kByNothing},
    {kNodeTextUnusable, Told::kAlways, false,
     "SFDOORS.DAT names a node that cannot be part of a file name.\n"
     "Line 24 of SFDOORS.DAT must hold the node number, such as 1.",
     Followed::kByNothing},
    // The directory is right (the bulletin was created there); its disk is
    // what failed.
    {kBulletinNotWritten, Told::kAlways, false,
     "Could not write the {path} display.  It was created,\n"
     "but writing it failed.  Please make sure that the disk that\n"
     "holds your SPITFIRE display directory is not full.",
     Followed::kByNothing},
    {kConfigNotRead, Told::kAlways, true,
     "Could not read {path}.  It was opened, but reading\n"
     "it failed.  Please make sure that the disk that holds ZAVI.CFG\n"
     "can be read.",
     Followed::kByNothing},
    {kDropFileNotRead, Told::kAlways, false,
     "Could not read SFDOORS.DAT.  It was found, but reading it\n"
     "failed.  Please make sure that the disk of your SPITFIRE\n"
     "directory can be read.",
     Followed::kByNothing},
    {kBoardNameUnusable, Told::kAlways, false,
     "ZAVI_BOARD_NAME does not fit the bulletin header.  It must be\n"
     "at most {limit} characters, each one of code page 437 and none a\n"
     "control character, in the character set of the locale.",
     Followed::kByNothing},
};

constexpr std::string_view kWorkDirectoryLines =
    "Please make sure that \"{work}\" is the correct\n"
    "path to your SPITFIRE work directory.";
constexpr std::string_view kDisplayDirectoryLines =
    "Please make sure that \"{display}\" is the correct\n"
    "path to your SPITFIRE display directory.";
constexpr std::string_view kUnknownErrorText = "-!- Error ?? = Unknown error occurred -!-\n";

bool holds(Told told, const RunFacts& facts) {
    switch (told) {
        case Told::kAlways:
            return true;
        case Told::kProgramPathUnknown:
            return facts.programPath.empty();
        case Told::kProgramPathKnown:
            return !facts.programPath.empty();
        case Told::kWorkDirectoryKnown:
            return facts.paths.has_value();
        case Told::kWorkDirectoryUnknown:
            return !facts.paths.has_value();
    }
    return false;
}

// What a placeholder of the texts stands for.
struct EntryValues {
    std::string path;
    std::string program;
    std::string from;
    std::string manual;
    std::string version;
    std::string work;
    std::string display;
    std::string limit;

    const std::string* named(std::string_view name) const {
        const std::pair<std::string_view, const std::string*> values[] = {
            {"path", &path},       {"program", &program}, {"from", &from},
            {"manual", &manual},   {"version", &version}, {"work", &work},
            {"display", &display}, {"limit", &limit},
        };
        for (const auto& [placeholder, value] : values) {
            if (placeholder == name) {
                return value;
            }
        }
        return nullptr;
    }
};

// `lines` with their placeholders filled in, each line after `indent` and
// ending in "\n". A value is taken as it stands, whatever it holds.
void appendLines(std::string& text, std::string_view lines, const EntryValues& values,
                 std::string_view indent) {
    text += indent;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const char c = lines[at];
        if (c == '\n') {
            text += '\n';
            text += kContinuation;
            continue;
        }
        const std::size_t end = c == '{' ? lines.find('}', at) : std::string_view::npos;
        const std::string* value = end != std::string_view::npos
                                       ? values.named(lines.substr(at + 1, end - at - 1))
                                       : nullptr;
        if (value) {
            text += *value;
            at = end;
        } else {
            text += c;
        }
    }
    text += '\n';
}

// The error text of the failure's state, each line ending in "\n".
std::string stateText(const Failure& failure, const RunFacts& facts, Platform& platform) {
    const auto entry = std::find_if(
        std::begin(kErrorEntries), std::end(kErrorEntries), [&](const ErrorEntry& candidate) {
            return candidate.state == failure.state && holds(candidate.told, facts);
        });
    if (entry == std::end(kErrorEntries)) {
        return std::string(kUnknownErrorText);
    }
    EntryValues values;
    values.path = entry->namesHostPath ? quotedHostPath(platform, failure.path)
                                       : quotedDosPath(platform, failure.path);
    values.program = program(facts);
    values.from = shownPath(facts.programPath);
    values.manual = manualName();
    values.version = generatorVersionText();
    values.work = quotedWorkDirectory(facts, platform);
    values.display = quotedDisplayDirectory(facts, platform);
    values.limit = std::to_string(kBoardNameCharacterLimit);
    std::string text = "Error " + twoDigits(failure.state) + " = ";
    appendLines(text, entry->lines, values, "");
    if (entry->followed == Followed::kByWorkDirectory) {
        appendLines(text, kWorkDirectoryLines, values, kContinuation);
    } else if (entry->followed == Followed::kByDisplayDirectory) {
        appendLines(text, kDisplayDirectoryLines, values, kContinuation);
    }
    return text;
}

// Text with "\n" line ends made CR LF, as the log holds them.
std::string withFileLineEnds(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

// The error text of `failure`, each line ending in "\n": its state's text,
// and, after the first line, why the platform refused its file.
std::string errorText(const Failure& failure, const RunFacts& facts, Platform& platform) {
    std::string text = stateText(failure, facts, platform);
    if (const Refusal* refusal = refusalOf(failure)) {
        text.insert(text.find('\n') + 1, std::string(kContinuation) + refusalLine(refusal));
    }
    return text;
}

// Appends one whole entry with a single write, so that entries appended by
// copies on other nodes never interleave with it. False when it did not
// reach the file.
bool appendEntry(OutputFile& log, const std::string& header, const std::string& text) {
    std::string entry(kSeparatorLength, glyph::kHorizontal);
    entry += "\r\n";
    entry += withFileLineEnds(header);
    entry += withFileLineEnds(text);
    const SystemStatus written = log.write(entry);
    return log.flush() && written;
}

void beep(Platform& platform) {
    platform.tone(40, 400);
    platform.tone(25, 800);
}

void tellFatalError(ProgressScreen& progress, int state) {
    progress.consoleText("\nZAVI !FATAL! ERROR " + twoDigits(state) + ".\n");
}

// Without the program's own path there is no place for a log: the console
// says so and shows the entry's text instead.
void tellOnTheConsoleOnly(const Failure& failure, const RunFacts& facts, Platform& platform,
                          ProgressScreen& progress) {
    progress.consoleText("\nZAVI.ERR cannot be written: the directory of " + program(facts) +
                         " is unknown.\n");
    beep(platform);
    tellFatalError(progress, failure.state);
    progress.consoleText(errorText(failure, facts, platform));
}

// What the console says when the first log cannot be opened: with the work
// directory, once ZAVI.CFG was read, to be checked; without it, the log that
// could not be written.
std::string firstLogFailureText(const RunFacts& facts, const std::string& quotedLog,
                                const Refusal* refusal, Platform& platform) {
    std::string text =
        "\nCannot open " + quotedLog + " file.\n" + refusalLine(refusal) +
        "Your ZAVI.CFG must not be correct, or you don't have it in the same directory\n"
        "as your " +
        program(facts) + ".  I can only assume this because I can't even open an error\n";
    if (facts.paths) {
        return text +
               "file to log the error.  Make sure that: " + quotedWorkDirectory(facts, platform) +
               " is indeed your\n"
               "SPITFIRE work path.  If it's not, we're on our way to fixing this!\n";
    }
    return text +
           "file to log the error.  ZAVI.CFG could not be read, so your SPITFIRE work path\n"
           "is not known yet: make sure that " +
           quotedLog + " can be written.\n";
}

// A log open for appending.
struct OpenLog {
    std::string host;
    std::unique_ptr<OutputFile> file;
    bool lossTold = false;  // the console knows that an entry did not reach it
};

// The log's writes are checked so that the console never sends the operator
// to an entry that is not there; said once per log.
void tellLoss(OpenLog& log, Platform& platform, ProgressScreen& progress) {
    if (!log.lossTold) {
        progress.consoleText("\nCould not write to " + quotedHostPath(platform, log.host) +
                             " file; the error entry is incomplete.\n");
        log.lossTold = true;
    }
}

void appendTo(OpenLog& log, const std::string& header, const std::string& text, Platform& platform,
              ProgressScreen& progress) {
    if (!appendEntry(*log.file, header, text)) {
        tellLoss(log, platform, progress);
    }
}

void closeLog(OpenLog& log, Platform& platform, ProgressScreen& progress) {
    if (!log.file->close()) {
        tellLoss(log, platform, progress);
    }
}

}  // namespace

FatalError fatalError(ProgressScreen& progress, Failure failure, RunFacts facts) {
    progress.stepMessage("ZAVI ERROR PROCESSING!");
    return FatalError{std::move(failure), std::move(facts)};
}

int reportFatalError(const FatalError& fatal, Platform& platform, ProgressScreen& progress) {
    const Failure& failure = fatal.failure;
    const RunFacts& facts = fatal.facts;
    restoreScreen(progress, kLineEndsAfterRestore);
    const std::string stamp = timeStamp(platform.localTime());
    const std::string header = entryHeader(facts, stamp);
    const std::string besideProgram = besideProgramLog(facts.programPath);

    // Only once the configuration has been read is the work directory known.
    std::string first;
    if (facts.paths) {
        first = facts.paths->errorLog.host;
    } else if (besideProgram.empty()) {
        tellOnTheConsoleOnly(failure, facts, platform, progress);
        return kFatalExitCode;
    } else {
        first = besideProgram;
        progress.consoleText(besideProgramNotice(facts));
    }

    Opened<OutputFile> firstLog = openForAppending(platform, first);
    OpenLog log{first, nullptr};
    if (firstLog) {
        log.file = std::move(firstLog);
        beep(platform);
    } else {
        // The first log cannot be opened: that is error 09, logged beside the
        // program, where the entry of the failure itself follows.
        const Failure firstFailure{kErrorLogNotOpened, first, firstLog.error()};
        progress.consoleText(firstLogFailureText(facts, quotedHostPath(platform, first),
                                                 refusalOf(firstFailure), platform));
        beep(platform);
        tellFatalError(progress, kErrorLogNotOpened);
        progress.consoleText(besideProgramNotice(facts));
        log.host = besideProgram;
        std::optional<SystemError> besideError;
        if (!besideProgram.empty()) {
            Opened<OutputFile> beside = openForAppending(platform, besideProgram);
            if (beside) {
                log.file = std::move(beside);
            } else {
                besideError = beside.error();
            }
        }
        if (!log.file) {
            progress.consoleText("\nCannot open " + quotedHostPath(platform, besideProgram) +
                                 " file.\n" +
                                 refusalLine(besideError ? refusalOf(*besideError) : nullptr));
            progress.consoleText(
                "I tried again to open an ZAVI.ERR for error logging, but again was not\n"
                "successful.  This is a very serious error!  Please check your setup, and\n"
                "contact your system operator or the author of ZAVI if you need help.\n");
            return kFatalExitCode;
        }
        appendTo(log, header, errorText(firstFailure, facts, platform), platform, progress);
    }

    tellFatalError(progress, failure.state);
    // Quoted once the log is open, so that a log just made is named as it is.
    progress.consoleText("Please review " + quotedHostPath(platform, log.host) +
                         " to determine the error.\n");
    platform.sleepMilliseconds(kReviewWaitMilliseconds);
    appendTo(log, header, errorText(failure, facts, platform), platform, progress);
    closeLog(log, platform, progress);
    return kFatalExitCode;
}

}  // namespace zavi
