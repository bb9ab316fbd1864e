#include "setup/dialogue.h"

#include <functional>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/line_reader.h"
#include "common/text.h"
#include "platform/dos_files.h"
#include "platform/host_path.h"
#include "platform/text_screen.h"
#include "setup/colour_editor.h"
#include "setup/config_directory.h"
#include "setup/setup_failure.h"
#include "setup/write_back.h"

namespace zavi {

namespace {

// Written by the platform on every way out while the dialogue runs (Ctrl-C
// and hang-up included) and for a stop (Ctrl-Z): the whole screen as scroll
// region again, with the cursor kept where it was, the normal colours and a
// fresh line for the shell.
constexpr std::string_view kRestoreSequence = "\0337\033[r\0338\033[0m\r\n";
// The same, where the program itself ends after a message.
constexpr std::string_view kEndSequence = "\0337\033[r\0338\033[0m";

constexpr char kInputEndedText[] =
    "\n\aInput ended before the setup was finished; ZAVI.CFG is unchanged.\n";

std::string bright(std::string_view text) {
    return "\033[1;37m" + std::string(text) + "\033[0m";
}

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

std::string at(int row, int column) {
    return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string attribute(std::uint8_t value) {
    return attributeSequence(value);
}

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

// Takes the configuration directory's lock before anything there is read or
// created: two sessions on one directory would overwrite each other's
// ZAVI.TMP and ZAVI.CFG. A directory that cannot be opened is not locked; the
// first file opened there fails with its own message.
void claimConfigDirectory(SetupConsole& console, const SetupRun& run) {
    // Named as the files' paths name it, so that an empty directory text
    // stands for the same directory as in them.
    const std::string named = fileIn(run.configDirectory, ".").host;
    const std::string directory = matchLetterCase(console.platform, named).value_or(named);
    if (console.platform.lockDirectory(directory) != Platform::DirectoryLock::kHeldElsewhere) {
        return;
    }
    clearDialogue(console);
    writeDialogue(console,
                  "\aAnother setup is running in " + bright(run.configDirectory.shown) + ".\n");
    writeDialogue(console, "Only one at a time can change its ZAVI.CFG; nothing was changed.\n");
    throw SetupFailure{1};
}

// Sets the configuration directory and either the new-file flag or, by
// leaving it unset, the loading of ZAVI.CFG from there. Holds the directory's
// lock from then on.
void chooseConfigDirectory(SetupConsole& console, SetupRun& run) {
    std::optional<std::string> generator = findGenerator(console.platform);
    bool typeDirectory = true;
    clearDialogue(console);
    if (!generator) {
        writeDialogue(console, "\a\"ZAVI.EXE\" not found within DOS path!\n");
        waitForKey(console);
    } else {
        writeDialogue(console, "Path to ZAVI.EXE = " + bright(shownPath(*generator)) + "\n");
        typeDirectory = !askConfirmation(console);
    }
    if (!typeDirectory) {
        run.configDirectory = generatorDirectory(*generator);
        claimConfigDirectory(console, run);
        clearDialogue(console);
        const ConfigFilePath configPath = fileIn(run.configDirectory, kConfigFileName);
        if (openForReading(console.platform, configPath.host)) {
            return;
        }
        writeDialogue(console, "Cannot open: \a\"" + bright(configPath.shown) + "\"\n");
        writeDialogue(console, "We will create " + bright(configPath.shown) + " as a new file!\n");
        run.newFile = true;
        waitForKey(console);
    } else {
        run.configDirectory = typeConfigDirectory(console);
    }
    for (;;) {
        clearDialogue(console);
        writeDialogue(console,
                      "New ZAVI.CFG directory is: " + bright(run.configDirectory.shown) + "\n");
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
    const ConfigFilePath configPath = fileIn(run.configDirectory, kConfigFileName);
    std::unique_ptr<InputFile> file = openForReading(console.platform, configPath.host);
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
    const ConfigFilePath path = fileIn(run.configDirectory, kTemporaryFileName);
    run.temporaryFile = createForWriting(console.platform, path.host);
    if (!run.temporaryFile) {
        failToCreate(console, path.shown);
    }
    run.temporaryExists = true;
}

// ---- Fixed settings ------------------------------------------------------------

// Asks a setting (unless a loaded value stands) and shows it for confirmation
// until the operator accepts it.
void settle(SetupConsole& console, bool loaded, std::string& value,
            const std::function<std::string()>& ask, const std::function<std::string()>& shown) {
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
    settle(console, loaded, config.workDirectory,
           linePrompt(console, "Enter path to SPITFIRE work directory: \n", kConfigLineLimit, true),
           [&] { return "SPITFIRE WORK directory is: " + bright(config.workDirectory) + "\n"; });
    settle(
        console, loaded, config.displayDirectory,
        linePrompt(console, "Enter path to SPITFIRE display directory: \n", kConfigLineLimit, true),
        [&] { return "SPITFIRE DISPLAY directory is: " + bright(config.displayDirectory) + "\n"; });
    settle(console, loaded, config.nodeCountText,
           linePrompt(console, "Enter number of nodes on your BBS: \n", kNodeCountTextLimit, false),
           [&] { return "Number of nodes is: " + bright(config.nodeCountText) + "\n"; });
    settle(console, loaded, config.clearFlag,
           keyPrompt(console, "Do you want the display cleared? [y/n]: "), [&] {
               return "The display will be cleared: " + bright(config.clearFlag.substr(0, 1)) +
                      "\n";
           });
    settle(console, loaded, config.pauseFlag,
           keyPrompt(console, "Do you want the display paused? [y/n]: "),
           [&] { return "The display will be paused: " + bright(config.pauseFlag) + "\n"; });
    settle(console, loaded, config.lastFieldChoice,
           keyPrompt(console,
                     "The last field of the display can either be the\n"
                     "caller's security level, or number of calls.\n\n"
                     "      <S>ecurity Level     <T>imes On       \n\n"
                     "Please enter your preference. [s/t]: "),
           [&] {
               return "<S>ecurity or <T>imes On, you entered: " + bright(config.lastFieldChoice) +
                      "\n";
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
    console.platform.setRemovedOnSignal(fileIn(run.configDirectory, kTemporaryFileName).host);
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
    constexpr std::uint8_t kYellow = 14, kLightCyan = 11, kWhite = 15, kLightRed = 12;
    constexpr std::uint8_t kWhiteOnCyan = 63, kBlackOnCyan = 48;
    const std::string rule = repeated("\xC4", 58);
    std::string banner = "\033[0m\n\033[2J";
    banner += at(1, 1) + attribute(kYellow) + repeated(" ", 9) + "\xD6" + rule + "\xB7";
    banner += at(2, 1) + attribute(kYellow) + repeated(" ", 9) + "\xBA" + repeated(" ", 11);
    banner += attribute(kWhite) + "\xAF" + attribute(kLightCyan) + "ZAVICFG.EXE v1.01";
    banner += attribute(kWhite) + "\xAE" + attribute(kYellow) + " ";
    banner += attribute(kLightRed) + "October 15, 1992";
    banner += attribute(kYellow) + repeated(" ", 10) + " \xBA";
    banner += at(3, 1) + attribute(kYellow) + repeated(" ", 9) + "\xD3" + rule + "\xBD";
    banner += at(4, 1) + attribute(kWhiteOnCyan) + repeated(" ", 15) + "-=\xFE ";
    banner += attribute(kBlackOnCyan) + "ZAVI Complimentary Configuration Program ";
    banner += attribute(kWhiteOnCyan) + "\xFE=-" + repeated(" ", 16);
    banner += attributeSequence(std::nullopt);
    banner += "\033[" + std::to_string(kDialogueTop) + ";" + std::to_string(kDialogueBottom) + "r";
    drawFixedScreen(console, banner);
    clearDialogue(console);
}

int endRun(SetupConsole& console, SetupRun& run) {
    clearDialogue(console);
    writeDialogue(console, "\033[r" + at(kDialogueTop, 1));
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
        removeFile(platform, fileIn(run.configDirectory, kTemporaryFileName).host);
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
