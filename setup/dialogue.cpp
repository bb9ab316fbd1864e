#include "setup/dialogue.h"

#include <functional>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "common/version.h"
#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "platform/message_names.h"
#include "platform/write_refusal.h"
#include "setup/colour_editor.h"
#include "setup/config_directory.h"
#include "setup/setup_failure.h"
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
    return typedDirectory(console.platform,
                          upperCase(readLineInput(console, kConfigDirectoryLimit)));
}

// Takes the lock of the directory the files lie in before anything there is
// read or created: two sessions on one directory would overwrite each
// other's ZAVI.TMP and ZAVI.CFG. A directory that cannot be opened is not
// locked; the first file opened there fails with its own message.
void claimConfigDirectory(SetupConsole& console, const SetupRun& run) {
    if (console.platform.lockDirectory(run.files.directoryOnDisk) !=
        Platform::DirectoryLock::kHeldElsewhere) {
        return;
    }
    clearDialogue(console);
    writeDialogue(console, "\aAnother setup is running in " +
                               ansi::bright(run.files.directory.shown) + ".\n");
    writeDialogue(console, "Only one at a time can change its ZAVI.CFG; nothing was changed.\n");
    throw SetupFailure{1};
}

// The files of `directory`. A ZAVI.CFG whose links cannot be followed ends
// the run as a file that cannot be opened: where it leads cannot be told.
// So does a way to it through a link that another user made, which no
// write may follow (platform.h), before anything is read or written there.
ConfigFiles filesOf(SetupConsole& console, const ConfigDirectory& directory) {
    const ConfigFilePath config = fileIn(directory, kConfigFileName);
    const std::optional<WriteRefusal> refusal = refusedWrite(console.platform, config.host);
    if (refusal && refusal->reason == WriteRefusal::Reason::kForeignLink) {
        failToOpen(console, quotedHostPath(console.platform, config.host), refusal);
    }
    std::optional<ConfigFiles> files = placeFiles(console.platform, directory);
    if (!files) {
        failToOpen(console, quotedHostPath(console.platform, config.host));
    }
    return std::move(*files);
}

// Tells, before the directory is confirmed, where a ZAVI.CFG that is a
// symbolic link leads: the files are written there.
std::string linkNotice(const ConfigFiles& files) {
    return files.linked ? "ZAVI.CFG is a link to " + ansi::bright(files.config.shown) + "\n"
                        : std::string();
}

// Sets the configuration directory and either the new-file flag or, by
// leaving it unset, the loading of ZAVI.CFG from there. Holds the directory's
// lock from then on. The generator looks for its configuration beside its
// real file, after links (the system tells it its own path so): so the
// directory offered is that file's.
void chooseConfigDirectory(SetupConsole& console, SetupRun& run) {
    std::optional<std::string> generator = findGenerator(console.platform);
    bool typeDirectory = true;
    clearDialogue(console);
    if (!generator) {
        writeDialogue(console, "\a\"ZAVI.EXE\" not found within DOS path!\n");
        waitForKey(console);
    } else {
        if (std::optional<FollowedPath> real = followLinks(console.platform, *generator)) {
            generator = real->path;
        }
        run.configDirectory = generatorDirectory(*generator);
        run.files = filesOf(console, run.configDirectory);
        writeDialogue(console, "Path to ZAVI.EXE = " +
                                   ansi::bright(quotedHostPath(console.platform, *generator)) +
                                   "\n" + linkNotice(run.files));
        typeDirectory = !askConfirmation(console);
    }
    if (!typeDirectory) {
        claimConfigDirectory(console, run);
        clearDialogue(console);
        const ConfigFilePath& configPath = run.files.config;
        if (openForReading(console.platform, configPath.host)) {
            return;
        }
        writeDialogue(console, "Cannot open: \a\"" + ansi::bright(configPath.shown) + "\"\n");
        writeDialogue(console,
                      "We will create " + ansi::bright(configPath.shown) + " as a new file!\n");
        run.newFile = true;
        waitForKey(console);
    } else {
        run.configDirectory = typeConfigDirectory(console);
    }
    for (;;) {
        run.files = filesOf(console, run.configDirectory);
        clearDialogue(console);
        writeDialogue(console,
                      "New ZAVI.CFG directory is: " + ansi::bright(run.configDirectory.shown) +
                          "\n" + linkNotice(run.files));
        if (askConfirmation(console)) {
            claimConfigDirectory(console, run);
            return;
        }
        run.configDirectory = typeConfigDirectory(console);
    }
}

// ---- Loading -------------------------------------------------------------------

// The fixed part of the loaded file, read as the generator reads it (its
// 49-character lines): a directory the generator can use is kept whole. A
// line the file lacks reads as an empty text; its confirmation screen shows it.
void loadExistingConfig(SetupConsole& console, SetupRun& run) {
    run.loadedFile = true;
    writeDialogue(console, "Reading in current ZAVI.CFG file...\n");
    const ConfigFilePath& configPath = run.files.config;
    Opened<InputFile> file = openForReading(console.platform, configPath.host);
    if (!file) {
        failToOpen(console, configPath.shown);
    }
    run.configFile = lineReaderFor(std::move(file), kLoadedConfigLines);
    Configuration config = readFixedPart(run.configFile);
    if (run.configFile.failed) {
        failToRead(console, configPath.shown);
    }
    config.workDirectory = upperCase(config.workDirectory);
    config.displayDirectory = upperCase(config.displayDirectory);
    splitFlags(config, upperCase(config.flagsLine()));
    run.config = std::move(config);
}

void createTemporaryFile(SetupConsole& console, SetupRun& run) {
    const ConfigFilePath& path = run.files.temporary;
    Opened<OutputFile> file = createForWriting(console.platform, path.host);
    if (!file) {
        failToCreate(console, path.shown, refusedWrite(console.platform, path.host));
    }
    run.temporaryFile = std::move(file);
    run.temporaryExists = true;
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
                                        std::size_t limit, bool upper) {
    return [&console, prompt, limit, upper] {
        writeDialogue(console, prompt);
        std::string line = readLineInput(console, limit);
        return upper ? upperCase(line) : line;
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
    const bool loaded = run.loadedFile;
    askUntilConfirmed(
        console, loaded, config.workDirectory,
        linePrompt(console, "Enter path to SPITFIRE work directory: \n", kConfigLineLimit, true),
        [&] { return "SPITFIRE WORK directory is: " + ansi::bright(config.workDirectory) + "\n"; });
    askUntilConfirmed(
        console, loaded, config.displayDirectory,
        linePrompt(console, "Enter path to SPITFIRE display directory: \n", kConfigLineLimit, true),
        [&] {
            return "SPITFIRE DISPLAY directory is: " + ansi::bright(config.displayDirectory) + "\n";
        });
    askUntilConfirmed(
        console, loaded, config.nodeCountText,
        linePrompt(console, "Enter number of nodes on your BBS: \n", kNodeCountTextLimit, false),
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

int dialogue(SetupConsole& console, SetupRun& run) {
    drawBanner(console);
    if (!consoleDriverLoaded(console)) {
        explainConsoleDriver(console);
        return endRun(console, run);
    }
    chooseConfigDirectory(console, run);
    if (run.newFile) {
        run.config.colours = defaultColours();
    } else {
        loadExistingConfig(console, run);
    }
    createTemporaryFile(console, run);
    // Ctrl-C, a hang-up or a closed output from here on takes this unfinished
    // ZAVI.TMP away with the program.
    console.platform.setRemovedOnSignal(run.files.temporary.host);
    askFixedSettings(console, run);
    editColours(run.config, console);
    writeBack(console, run);
    return endRun(console, run);
}

void closeFiles(SetupRun& run) {
    run.configFile = LineReader{};
    if (run.temporaryFile) {
        run.temporaryFile->close();
        run.temporaryFile.reset();
    }
}

}  // namespace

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

int endRun(SetupConsole& console, SetupRun& run) {
    clearDialogue(console);
    writeDialogue(console,
                  std::string(ansi::kWholeScreenScrolls) + ansi::cursorTo(kDialogueTop, 1));
    run.terminalRestored = true;
    closeFiles(run);
    writeDialogue(console, "Thank you for using ZAVI & ZAVICFG!\n");
    return 0;
}

int runSetup(Platform& platform) {
    SetupConsole console(platform);
    SetupRun run;
    platform.beginKeyInput();
    platform.setRestoreSequence(kRestoreSequence);
    int exitCode = 0;
    bool inputEnded = false;
    try {
        exitCode = dialogue(console, run);
    } catch (const InputEnded&) {
        writeDialogue(console, kInputEndedText);
        inputEnded = true;
        exitCode = 1;
    } catch (const SetupFailure& failure) {
        exitCode = failure.exitCode;
    }
    platform.setRemovedOnSignal("");
    closeFiles(run);
    if (inputEnded && run.temporaryExists) {
        // ZAVI.TMP holds half an answer at most. (The failures of the file
        // table leave their files as they are, a complete ZAVI.TMP included.)
        removeFile(platform, run.files.temporary.host);
    }
    if (!run.terminalRestored) {
        writeDialogue(console, std::string(kEndSequence));
    }
    platform.setRestoreSequence("");
    platform.endKeyInput();
    platform.unlockDirectory();
    return exitCode;
}

}  // namespace zavi
