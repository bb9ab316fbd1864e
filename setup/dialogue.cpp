#include "setup/dialogue.h"

#include <functional>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "common/version.h"
#include "platform/ansi.h"
#include "platform/ascii_case.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "platform/message_names.h"
#include "platform/refusal.h"
#include "setup/colour_editor.h"
#include "setup/config_directory.h"
#include "setup/setup_failure.h"
#include "setup/temporary_file.h"
#include "setup/write_back.h"

namespace zavi {

namespace {

// Written where the program itself ends after a message: the whole screen as
// scroll region again, with the cursor kept where it was, and the normal
// colours. The platform writes the same and a fresh line for the shell on
// every other way out while the dialogue runs (Ctrl-C and hang-up included)
// and for a stop (Ctrl-Z).
const std::string kEndSequence = std::string(ansi::kSaveCursor) +
                                 std::string(ansi::kWholeScreenScrolls) +
                                 std::string(ansi::kRestoreCursor) + std::string(ansi::kReset);
const std::string kRestoreSequence = kEndSequence + "\r\n";

constexpr char kInputEndedText[] =
    "\n\aInput ended before the setup was finished; ZAVI.CFG is unchanged.\n";
constexpr char kKeysDoNotFitText[] =
    "\n\aThe keys from standard input are not this dialogue's answers: an empty line\n"
    "came where a directory is typed. A file of keys holds one key for each\n"
    "answer, and a line end only after a typed line. ZAVI.CFG is unchanged.\n";
constexpr int kUnchangedExitCode = 1;

// ---- Console driver question ---------------------------------------------------

bool consoleDriverLoaded(SetupConsole& console) {
    writeDialogue(console, "You MUST have ANSI.SYS (or equivalent) loaded to run this program!\n");
    writeDialogue(console, "Do you have ANSI.SYS loaded? [Y/n] ");
    const char key = readKeyInput(console);
    return key != 'N' && key != 'n';
}

void explainConsoleDriver(SetupConsole& console) {
    clearDialogue(console);
    writeDialogue(console, "You will need to put the following line into your CONFIG.SYS:\n");
    writeDialogue(console, "\nDEVICE = C:\\DOS\\ANSI.SYS\n");
    writeDialogue(console,
                  "\nMake sure that you have a C:\\DOS directory, and it contains ANSI.SYS.\n");
    writeDialogue(console, "You will then need to reboot your system for it to take effect.\n");
    writeDialogue(console, "If you need more information about ANSI.SYS, please look it up \n");
    writeDialogue(console, "in your DOS reference manuals.\n");
    waitForKey(console);
}

// ---- Configuration directory ---------------------------------------------------

ConfigDirectory typeConfigDirectory(SetupConsole& console) {
    clearDialogue(console);
    writeDialogue(console, "Enter path to read/write ZAVI.CFG directory: \n");
    return typedDirectory(console.platform, readDirectoryInput(console, kConfigDirectoryLimit));
}

// Takes the lock of the directory the files lie in before anything there is
// read or created: two sessions on one directory would overwrite each
// other's ZAVI.TMP and ZAVI.CFG. A directory that cannot be opened is not
// locked; the first file opened there fails with its own message.
Status claimConfigDirectory(SetupConsole& console, const ConfigFiles& files) {
    if (console.platform.lockDirectory(files.directoryOnDisk) ==
        Platform::DirectoryLock::kHeldElsewhere) {
        return setupFailure(kDirectoryInUse, files.directory.shown);
    }
    return Status();
}

// The files of `directory`. A ZAVI.CFG whose links cannot be followed ends
// the run as a file that cannot be opened: where it leads cannot be told.
// So does a way to it through a link that another user made, which no
// write may follow (platform.h), before anything is read or written there.
Result<ConfigFiles> filesOf(SetupConsole& console, const ConfigDirectory& directory) {
    const ConfigFilePath config = fileIn(directory, kConfigFileName);
    const std::optional<Refusal> refusal = refusedWrite(console.platform, config.host);
    const std::string quoted = quotedHostPath(console.platform, config.host);
    if (refusal && refusal->reason == Refusal::Reason::kForeignLink) {
        return setupFailure(kFileNotOpened, quoted, refusalError(*refusal));
    }
    std::optional<ConfigFiles> files = placeFiles(console.platform, directory);
    if (!files) {
        return setupFailure(kFileNotOpened, quoted);
    }
    return std::move(*files);
}

// Tells, before the directory is confirmed, where a ZAVI.CFG that is a
// symbolic link leads: the files are written there.
std::string linkNotice(const ConfigFiles& files) {
    return files.linked ? "ZAVI.CFG is a link to " + ansi::bright(files.config.shown) + "\n"
                        : std::string();
}

// The directory chosen, and whether its ZAVI.CFG is made anew.
struct ChosenDirectory {
    ConfigFiles files;
    // ZAVI.CFG was not found beside the generator: the defaults are taken,
    // and nothing is loaded from the directory chosen.
    bool newFile = false;
};

// Chooses the configuration directory and either a new file or, by leaving
// newFile unset, the loading of ZAVI.CFG from there. Holds the directory's
// lock from then on. The generator looks for its configuration beside its
// real file, after links (the system tells it its own path so): so the
// directory offered is that file's.
Result<ChosenDirectory> chooseConfigDirectory(SetupConsole& console) {
    std::optional<std::string> generator = findGenerator(console.platform);
    ChosenDirectory chosen;
    ConfigDirectory directory;
    bool typeDirectory = true;
    clearDialogue(console);
    if (!generator) {
        writeDialogue(console, "\a\"" + programName({}) + "\" not found within " +
                                   std::string(searchPathName()) + "!\n");
        waitForKey(console);
    } else {
        if (std::optional<FollowedPath> real = followLinks(console.platform, *generator)) {
            generator = real->path;
        }
        directory = generatorDirectory(*generator);
        Result<ConfigFiles> files = filesOf(console, directory);
        if (!files) {
            return files.error();
        }
        chosen.files = std::move(*files);
        writeDialogue(console, "Path to " + programName(*generator) + " = " +
                                   ansi::bright(quotedHostPath(console.platform, *generator)) +
                                   "\n" + linkNotice(chosen.files));
        typeDirectory = !askConfirmation(console);
    }
    if (!typeDirectory) {
        if (Status claimed = claimConfigDirectory(console, chosen.files); !claimed) {
            return claimed.error();
        }
        clearDialogue(console);
        const ConfigFilePath& configPath = chosen.files.config;
        if (openForReading(console.platform, configPath.host)) {
            return chosen;
        }
        writeDialogue(console, "Cannot open: \a\"" + ansi::bright(configPath.shown) + "\"\n");
        writeDialogue(console,
                      "We will create " + ansi::bright(configPath.shown) + " as a new file!\n");
        chosen.newFile = true;
        waitForKey(console);
    } else {
        directory = typeConfigDirectory(console);
    }
    for (;;) {
        Result<ConfigFiles> files = filesOf(console, directory);
        if (!files) {
            return files.error();
        }
        chosen.files = std::move(*files);
        clearDialogue(console);
        writeDialogue(console, "New ZAVI.CFG directory is: " + ansi::bright(directory.shown) +
                                   "\n" + linkNotice(chosen.files));
        if (askConfirmation(console)) {
            if (Status claimed = claimConfigDirectory(console, chosen.files); !claimed) {
                return claimed.error();
            }
            return chosen;
        }
        directory = typeConfigDirectory(console);
    }
}

// ---- Loading -------------------------------------------------------------------

// The fixed part of the loaded file, read as the generator reads it (its
// 49-character lines): a directory the generator can use is kept whole. A
// line the file lacks reads as an empty text; its confirmation screen shows
// it. The file is left after its 13th line, for the node pairs.
Status loadExistingConfig(SetupConsole& console, SetupRun& run) {
    writeDialogue(console, "Reading in current ZAVI.CFG file...\n");
    const ConfigFilePath& configPath = run.files.config;
    Opened<InputFile> file = openForReading(console.platform, configPath.host);
    if (!file) {
        return setupFailure(kFileNotOpened, configPath.shown, file.error());
    }
    LineReader lines = lineReaderFor(std::move(file), kLoadedConfigLines);
    Configuration config = readFixedPart(lines);
    if (lines.failed) {
        return setupFailure(kFileNotRead, configPath.shown, lines.source.readError);
    }
    config.workDirectory = upperCase(config.workDirectory);
    config.displayDirectory = upperCase(config.displayDirectory);
    splitFlags(config, upperCase(config.flagsLine()));
    run.config = std::move(config);
    run.loadedFile = std::move(lines);
    return Status();
}

Result<TemporaryFile> createTemporaryFile(SetupConsole& console, const ConfigFiles& files) {
    const ConfigFilePath& path = files.temporary;
    Opened<OutputFile> file = createForWriting(console.platform, path.host);
    if (!file) {
        return setupFailure(kFileNotCreated, path.shown, file.error());
    }
    return TemporaryFile(console.platform, path, std::move(file));
}

// ---- Fixed settings ------------------------------------------------------------

// Asks a setting (unless a loaded value stands) and shows it for confirmation
// until the operator accepts it.
void askUntilConfirmed(SetupConsole& console, bool loaded, std::string& value,
                       const std::function<std::string()>& ask,
                       const std::function<std::string()>& shown) {
    if (!loaded) {
        clearDialogue(console);
        value = ask();
    }
    for (;;) {
        clearDialogue(console);
        writeDialogue(console, shown());
        if (askConfirmation(console)) {
            return;
        }
        clearDialogue(console);
        value = ask();
    }
}

// A one-key answer, upper-cased. Control keys (Enter, Escape, arrows) are
// refused with a bell: a line end or an end-of-file mark in the flags line
// would break the configuration file for the generator.
std::string flagKey(SetupConsole& console) {
    for (;;) {
        const char key = readKeyInput(console);
        if (static_cast<unsigned char>(key) >= 0x20 && key != 0x7F) {
            return upperCase(std::string(1, key));
        }
        writeDialogue(console, "\a");
    }
}

std::function<std::string()> linePrompt(SetupConsole& console, std::string_view prompt,
                                        std::size_t limit) {
    return [&console, prompt, limit] {
        writeDialogue(console, prompt);
        return readLineInput(console, limit);
    };
}

std::function<std::string()> directoryPrompt(SetupConsole& console, std::string_view prompt) {
    return [&console, prompt] {
        writeDialogue(console, prompt);
        return readDirectoryInput(console, kConfigLineLimit);
    };
}

std::function<std::string()> keyPrompt(SetupConsole& console, std::string_view prompt) {
    return [&console, prompt] {
        writeDialogue(console, prompt);
        return flagKey(console);
    };
}

void askFixedSettings(SetupConsole& console, SetupRun& run) {
    Configuration& config = run.config;
    const bool loaded = run.loadedFile.has_value();
    askUntilConfirmed(
        console, loaded, config.workDirectory,
        directoryPrompt(console, "Enter path to SPITFIRE work directory: \n"),
        [&] { return "SPITFIRE WORK directory is: " + ansi::bright(config.workDirectory) + "\n"; });
    askUntilConfirmed(
        console, loaded, config.displayDirectory,
        directoryPrompt(console, "Enter path to SPITFIRE display directory: \n"), [&] {
            return "SPITFIRE DISPLAY directory is: " + ansi::bright(config.displayDirectory) + "\n";
        });
    askUntilConfirmed(
        console, loaded, config.nodeCountText,
        linePrompt(console, "Enter number of nodes on your BBS: \n", kNodeCountTextLimit),
        [&] { return "Number of nodes is: " + ansi::bright(config.nodeCountText) + "\n"; });
    askUntilConfirmed(console, loaded, config.clearFlag,
                      keyPrompt(console, "Do you want the display cleared? [y/n]: "), [&] {
                          return "The display will be cleared: " +
                                 ansi::bright(config.clearFlag.substr(0, 1)) + "\n";
                      });
    askUntilConfirmed(
        console, loaded, config.pauseFlag,
        keyPrompt(console, "Do you want the display paused? [y/n]: "),
        [&] { return "The display will be paused: " + ansi::bright(config.pauseFlag) + "\n"; });
    askUntilConfirmed(console, loaded, config.lastFieldChoice,
                      keyPrompt(console,
                                "The last field of the display can either be the\n"
                                "caller's security level, or number of calls.\n\n"
                                "      <S>ecurity Level     <T>imes On       \n\n"
                                "Please enter your preference. [s/t]: "),
                      [&] {
                          return "<S>ecurity or <T>imes On, you entered: " +
                                 ansi::bright(config.lastFieldChoice) + "\n";
                      });
    run.nodeCount = parseNumber(config.nodeCountText);
}

// ---- The whole dialogue --------------------------------------------------------

// From the banner to the farewell; a failure of a file ends it there.
Status dialogue(SetupConsole& console, DialogueTerminal& terminal) {
    drawBanner(console);
    if (!consoleDriverLoaded(console)) {
        explainConsoleDriver(console);
        endRun(console, terminal);
        return Status();
    }
    const Result<ChosenDirectory> chosen = chooseConfigDirectory(console);
    if (!chosen) {
        return chosen.error();
    }
    SetupRun run;
    run.files = chosen->files;
    if (chosen->newFile) {
        run.config.colours = defaultColours();
    } else if (Status loaded = loadExistingConfig(console, run); !loaded) {
        return loaded;
    }
    Result<TemporaryFile> temporary = createTemporaryFile(console, run.files);
    if (!temporary) {
        return temporary.error();
    }
    askFixedSettings(console, run);
    editColours(run.config, console);
    if (Status written = writeBack(console, run, *temporary); !written) {
        temporary->keep();
        return written;
    }
    endRun(console, terminal);
    return Status();
}

}  // namespace

DialogueTerminal::DialogueTerminal(SetupConsole& console) : console_(console) {
    console_.platform.beginKeyInput();
    console_.platform.setRestoreSequence(kRestoreSequence);
}

DialogueTerminal::~DialogueTerminal() {
    Platform& platform = console_.platform;
    if (!givenBack_) {
        writeDialogue(console_, std::string(kEndSequence));
    }
    platform.setRestoreSequence("");
    platform.endKeyInput();
    platform.unlockDirectory();
}

void drawBanner(SetupConsole& console) {
    using namespace glyph;
    constexpr std::uint8_t kYellow = 14, kLightCyan = 11, kWhite = 15, kLightRed = 12;
    constexpr std::uint8_t kWhiteOnCyan = 63, kBlackOnCyan = 48;
    auto colour = [](std::uint8_t attribute) { return ansi::pcAttribute(attribute); };
    const std::string blanks9(9, ' ');
    const std::string rule(58, kHorizontal);
    std::string banner = std::string(ansi::kReset) + "\n" + std::string(ansi::kClearScreen);
    banner += ansi::cursorTo(1, 1) + colour(kYellow) + blanks9 + kTopLeft + rule + kTopRight;
    banner +=
        ansi::cursorTo(2, 1) + colour(kYellow) + blanks9 + kDoubleVertical + std::string(11, ' ');
    banner += colour(kWhite) + kRightAngles + colour(kLightCyan) + "ZAVICFG.EXE " +
              std::string(kReleaseText);
    banner += colour(kWhite) + kLeftAngles + colour(kYellow) + " ";
    banner += colour(kLightRed) + "October 15, 1992";
    banner += colour(kYellow) + std::string(10, ' ') + " " + kDoubleVertical;
    banner += ansi::cursorTo(3, 1) + colour(kYellow) + blanks9 + kBottomLeft + rule + kBottomRight;
    banner += ansi::cursorTo(4, 1) + colour(kWhiteOnCyan) + std::string(15, ' ') +
              "-=" + kBlackSquare + " ";
    banner += colour(kBlackOnCyan) + "ZAVI Complimentary Configuration Program ";
    banner += colour(kWhiteOnCyan) + kBlackSquare + "=-" + std::string(16, ' ');
    banner += ansi::pcAttribute(std::nullopt);
    banner += ansi::scrollRegion(kDialogueTop, kDialogueBottom);
    drawFixedScreen(console, banner);
    clearDialogue(console);
}

int endRun(SetupConsole& console, DialogueTerminal& terminal) {
    clearDialogue(console);
    writeDialogue(console,
                  std::string(ansi::kWholeScreenScrolls) + ansi::cursorTo(kDialogueTop, 1));
    terminal.givenBack();
    writeDialogue(console, "Thank you for using ZAVI & ZAVICFG!\n");
    return 0;
}

int runSetup(Platform& platform) {
    SetupConsole console(platform);
    DialogueTerminal terminal(console);
    // The end of input, or keys that do not fit, may come at any question:
    // the one place that takes them.
    try {
        const Status done = dialogue(console, terminal);
        return done ? 0 : tellSetupFailure(console, done.error());
    } catch (const InputEnded&) {
        writeDialogue(console, kInputEndedText);
        return kUnchangedExitCode;
    } catch (const KeysDoNotFit&) {
        writeDialogue(console, kKeysDoNotFitText);
        return kUnchangedExitCode;
    }
}

}  // namespace zavi
