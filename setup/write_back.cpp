#include "setup/write_back.h"

#include <array>
#include <string>

#include "common/config.h"
#include "platform/ansi.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "setup/config_directory.h"
#include "setup/setup_failure.h"

namespace zavi {

namespace {

constexpr std::array<char, 4> kSpinnerFrames = {glyph::kVertical, '/', glyph::kHorizontal, '\\'};

void writeFileLine(OutputFile& file, std::string_view text) {
    file.write(text);
    file.write("\r\n");
}

void askNodePair(SetupConsole& console, int node, NodeTextLines& texts) {
    const std::string nodeName = ansi::bright("Node" + std::to_string(node));
    clearDialogue(console);
    writeDialogue(console, "Enter message to show for " + nodeName + " when no caller is on:\n");
    writeDialogue(console, "....+....1....+....2....+....3....+....4 (limit 40 chars)\n");
    texts.noCallerText = readLineInput(console, kNoCallerTextLimit, Overlong::kCut);
    clearDialogue(console);
    writeDialogue(console, "Enter private security level for " + nodeName + ": ");
    texts.privateLevel = readLineInput(console, kPrivateLevelLimit, Overlong::kRefuse);
}

bool confirmNodePair(SetupConsole& console, int node, const NodeTextLines& texts) {
    clearDialogue(console);
    writeDialogue(console,
                  "Message that will be shown to callers on Node" + std::to_string(node) + " of\n");
    writeDialogue(console,
                  "security level " + ansi::bright(texts.privateLevel) + " or above will be:\n");
    writeDialogue(console, "\n" + ansi::bright(texts.noCallerText) + "\n");
    writeDialogue(console, "\nIs this what you want? [Y/n] ");
    const char key = readKeyInput(console);
    return key != 'N' && key != 'n';
}

void showSpinnerFrame(SetupConsole& console, int& frame) {
    writeDialogue(console, std::string{kSpinnerFrames[static_cast<std::size_t>(frame)], '\b'});
    frame = (frame + 1) % static_cast<int>(kSpinnerFrames.size());
}

LineReader openSource(SetupConsole& console, Platform& platform, const ConfigFilePath& path) {
    std::unique_ptr<InputFile> file = openForReading(platform, path.host);
    if (!file) {
        failToOpen(console, path.shown);
    }
    return lineReaderFor(std::move(file), kCopyPieces);
}

std::unique_ptr<OutputFile> createTarget(SetupConsole& console, Platform& platform,
                                         const ConfigFilePath& path) {
    std::unique_ptr<OutputFile> file = createForWriting(platform, path.host);
    if (!file) {
        failToCreate(console, path.shown);
    }
    return file;
}

}  // namespace

void askNodeTexts(SetupConsole& console, SetupRun& run) {
    for (int node = 1; node <= run.nodeCount; ++node) {
        NodeTextLines texts;
        if (run.loadedFile) {
            texts = readNodeTextLines(run.configFile);
            if (run.configFile.failed) {
                failToRead(console, fileIn(run.configDirectory, kConfigFileName).shown);
            }
        } else {
            askNodePair(console, node, texts);
        }
        while (!confirmNodePair(console, node, texts)) {
            askNodePair(console, node, texts);
        }
        writeNodeTextLines(*run.temporaryFile, texts);
    }
}

bool copyWithSpinner(SetupConsole& console, LineReader& source, OutputFile& target, int& frame) {
    clearDialogue(console);
    writeDialogue(console, "Closing file(s). . . ");
    for (;;) {
        showSpinnerFrame(console, frame);
        const Line piece = readLine(source);
        if (piece.status != LineStatus::kLine) {
            writeDialogue(console, "\n");
            return piece.status == LineStatus::kEnded;
        }
        showSpinnerFrame(console, frame);
        writeFileLine(target, piece.text);
        showSpinnerFrame(console, frame);
    }
}

void writeBack(SetupConsole& console, SetupRun& run) {
    Platform& platform = console.platform;
    const ConfigFilePath configPath = fileIn(run.configDirectory, kConfigFileName);
    const ConfigFilePath temporaryPath = fileIn(run.configDirectory, kTemporaryFileName);
    const ConfigFilePath backupPath = fileIn(run.configDirectory, kBackupFileName);
    const ConfigFilePath replacementPath = fileIn(run.configDirectory, kReplacementFileName);

    clearDialogue(console);
    writeFixedPart(*run.temporaryFile, run.config);
    askNodeTexts(console, run);

    const bool written = run.temporaryFile->close();
    run.temporaryFile.reset();
    run.configFile = LineReader{};
    if (!written) {
        failToWrite(console, temporaryPath.shown);
    }

    if (run.loadedFile) {
        clearDialogue(console);
        LineReader previous = openSource(console, platform, configPath);
        std::unique_ptr<OutputFile> backup = createTarget(console, platform, backupPath);
        if (!copyWithSpinner(console, previous, *backup, run.spinnerFrame)) {
            failToRead(console, configPath.shown);
        }
        if (!backup->close()) {
            failToWrite(console, backupPath.shown);
        }
    }

    clearDialogue(console);
    LineReader fresh = openSource(console, platform, temporaryPath);
    std::unique_ptr<OutputFile> replacement = createTarget(console, platform, replacementPath);
    const bool copied = copyWithSpinner(console, fresh, *replacement, run.spinnerFrame);
    fresh = LineReader{};
    if (!copied) {
        replacement.reset();
        removeFile(platform, replacementPath.host);
        failToRead(console, temporaryPath.shown);
    }
    if (!replacement->close()) {
        removeFile(platform, replacementPath.host);
        failToWrite(console, replacementPath.shown);
    }
    if (!renameFile(platform, replacementPath.host, configPath.host)) {
        removeFile(platform, replacementPath.host);
        failToRename(console, replacementPath.shown, configPath.shown);
    }

    // ZAVI.TMP is removed directly; a failed removal is not reported.
    removeFile(platform, temporaryPath.host);
    run.temporaryExists = false;

    clearDialogue(console);
    writeDialogue(console, "New ZAVI.CFG written...\n");
    if (run.loadedFile) {
        writeDialogue(console, "Old ZAVI.CFG written to ZAVI.OLD...\n");
    }
    waitForKey(console);
}

}  // namespace zavi
