#include "setup/write_back.h"

#include <array>
#include <string>

namespace zavi {

namespace {

constexpr std::size_t kCopyPieceLimit = 255;
// Lines longer than this in a loaded file are cut; only the first 40
// characters of a no-caller text are ever used.
constexpr std::size_t kLoadedLineLimit = kNoCallerTextLimit;

// "│", "/", "─", "\" in code page 437.
constexpr std::array<char, 4> kSpinnerFrames = {'\xB3', '/', '\xC4', '\\'};

struct NodeTexts {
    std::string noCallerText;  // at most 40 characters
    std::string privateLevel;  // at most 5 characters
};

void writeFileLine(OutputFile& file, std::string_view text) {
    file.write(text);
    file.write("\r\n");
}

std::string loadedField(TextReader& reader, std::size_t width) {
    return readTextLine(reader, width, LongLine::kSkip).value_or(std::string());
}

void askNodePair(SetupConsole& console, int node, NodeTexts& texts) {
    const std::string nodeName = "\033[1;37mNode" + std::to_string(node) + "\033[0m";
    clearDialogue(console);
    writeDialogue(console, "Enter message to show for " + nodeName + " when no caller is on:\n");
    writeDialogue(console, "....+....1....+....2....+....3....+....4 (limit 40 chars)\n");
    texts.noCallerText = readLineInput(console, kNoCallerTextLimit, Overlong::kCut);
    clearDialogue(console);
    writeDialogue(console, "Enter private security level for " + nodeName + ": ");
    texts.privateLevel = readLineInput(console, kPrivateLevelLimit, Overlong::kRefuse);
}

bool confirmNodePair(SetupConsole& console, int node, const NodeTexts& texts) {
    clearDialogue(console);
    writeDialogue(console,
                  "Message that will be shown to callers on Node" + std::to_string(node) + " of\n");
    writeDialogue(console,
                  "security level \033[1;37m" + texts.privateLevel + "\033[0m or above will be:\n");
    writeDialogue(console, "\n\033[1;37m" + texts.noCallerText + "\033[0m\n");
    writeDialogue(console, "\nIs this what you want? [Y/n] ");
    const char key = readKeyInput(console);
    return key != 'N' && key != 'n';
}

void showSpinnerFrame(SetupConsole& console, int& frame) {
    writeDialogue(console, std::string{kSpinnerFrames[static_cast<std::size_t>(frame)], '\b'});
    frame = (frame + 1) % static_cast<int>(kSpinnerFrames.size());
}

TextReader openSource(SetupConsole& console, Platform& platform, const std::string& path) {
    TextReader reader;
    reader.file = platform.openRead(path, LockCheck::kIgnore);
    if (!reader.file) {
        failToOpen(console, path);
    }
    return reader;
}

std::unique_ptr<OutputFile> createTarget(SetupConsole& console, Platform& platform,
                                         const std::string& path) {
    std::unique_ptr<OutputFile> file = platform.create(path);
    if (!file) {
        failToCreate(console, path);
    }
    return file;
}

}  // namespace

void askNodeTexts(SetupConsole& console, SetupRun& run) {
    for (int node = 1; node <= run.nodeCount; ++node) {
        NodeTexts texts;
        if (run.loadedFile) {
            texts.noCallerText = loadedField(run.configFile, kLoadedLineLimit);
            texts.privateLevel = loadedField(run.configFile, kPrivateLevelLimit);
        } else {
            askNodePair(console, node, texts);
        }
        while (!confirmNodePair(console, node, texts)) {
            askNodePair(console, node, texts);
        }
        writeFileLine(*run.temporaryFile, texts.noCallerText);
        writeFileLine(*run.temporaryFile, texts.privateLevel);
    }
}

void copyWithSpinner(SetupConsole& console, TextReader& source, OutputFile& target, int& frame) {
    clearDialogue(console);
    writeDialogue(console, "Closing file(s). . . ");
    for (;;) {
        showSpinnerFrame(console, frame);
        std::optional<std::string> piece =
            readTextLine(source, kCopyPieceLimit, LongLine::kNextPiece);
        if (!piece) {
            break;
        }
        showSpinnerFrame(console, frame);
        writeFileLine(target, *piece);
        showSpinnerFrame(console, frame);
    }
    writeDialogue(console, "\n");
}

void writeBack(SetupConsole& console, SetupRun& run) {
    Platform& platform = console.platform;
    const std::string configPath = joinPath(run.configDirectory, kConfigFileName);
    const std::string temporaryPath = joinPath(run.configDirectory, kTemporaryFileName);
    const std::string backupPath = joinPath(run.configDirectory, kBackupFileName);
    const std::string replacementPath = joinPath(run.configDirectory, kReplacementFileName);

    clearDialogue(console);
    const SetupConfig& config = run.config;
    OutputFile& temporary = *run.temporaryFile;
    writeFileLine(temporary, config.workDirectory);
    writeFileLine(temporary, config.displayDirectory);
    writeFileLine(temporary, config.nodeCountText);
    writeFileLine(temporary, config.flagsLine);
    for (int area = 1; area <= kColourAreaCount; ++area) {
        writeFileLine(temporary, config.colours[area]);
    }
    askNodeTexts(console, run);

    const bool written = run.temporaryFile->close();
    run.temporaryFile.reset();
    run.configFile = TextReader{};
    if (!written) {
        failToWrite(console, temporaryPath);
    }

    if (run.loadedFile) {
        clearDialogue(console);
        TextReader previous = openSource(console, platform, configPath);
        std::unique_ptr<OutputFile> backup = createTarget(console, platform, backupPath);
        copyWithSpinner(console, previous, *backup, run.spinnerFrame);
        if (!backup->close()) {
            failToWrite(console, backupPath);
        }
    }

    clearDialogue(console);
    TextReader fresh = openSource(console, platform, temporaryPath);
    std::unique_ptr<OutputFile> replacement = createTarget(console, platform, replacementPath);
    copyWithSpinner(console, fresh, *replacement, run.spinnerFrame);
    fresh = TextReader{};
    if (!replacement->close()) {
        platform.remove(replacementPath);
        failToWrite(console, replacementPath);
    }
    if (!platform.rename(replacementPath, configPath)) {
        platform.remove(replacementPath);
        failToRename(console, replacementPath, configPath);
    }

    // ZAVI.TMP is removed directly; a failed removal is not reported.
    platform.remove(temporaryPath);
    run.temporaryExists = false;

    clearDialogue(console);
    writeDialogue(console, "New ZAVI.CFG written...\n");
    if (run.loadedFile) {
        writeDialogue(console, "Old ZAVI.CFG written to ZAVI.OLD...\n");
    }
    waitForKey(console);
}

}  // namespace zavi
