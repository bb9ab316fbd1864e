#include "support/dosbox.h"

#include <system_error>

#include "support/program_run.h"
#include "support/scratch_directory.h"
#include "support/test_files.h"

namespace zavi::testing {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRunnerFolder = "RUNNER";

std::string exitCodeFile(std::size_t step) {
    return "\\RUNNER\\RC" + std::to_string(step + 1) + ".TXT";
}

std::string screenFile(std::size_t step) {
    return "\\RUNNER\\SCR" + std::to_string(step + 1) + ".BIN";
}

// The DOS path of a file of the runner's folder, as a host path below driveC.
fs::path hostFile(const fs::path& driveC, std::string_view dosPath) {
    fs::path path = driveC;
    std::string_view rest = dosPath.substr(1);
    for (std::size_t slash; (slash = rest.find('\\')) != std::string_view::npos;) {
        path /= std::string(rest.substr(0, slash));
        rest.remove_prefix(slash + 1);
    }
    return path / std::string(rest);
}

std::string batchFile(const std::vector<DosStep>& steps, const DosBoxOptions& options) {
    std::string batch = "@echo off\r\n";
    for (const std::string& variable : options.environment) {
        batch += "set " + variable + "\r\n";
    }
    batch += "cd " + options.currentDirectory + "\r\n";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const DosStep& step = steps[i];
        std::string line = step.command;
        if (!step.input.empty()) {
            line += " < " + step.input;
        }
        if (!step.output.empty()) {
            line += " > " + step.output;
        }
        if (line.size() > 126) {
            throw std::invalid_argument("a DOS command line holds at most 126 characters: " + line);
        }
        batch += line + "\r\n" + exitCodeLines(exitCodeFile(i));
        if (step.readScreen) {
            batch += "\\RUNNER\\SCREEN.EXE " + screenFile(i) + "\r\n";
        }
    }
    batch += "echo done > \\RUNNER\\DONE.TXT\r\nexit\r\n";
    return batch;
}

std::string configuration(const fs::path& driveC, const DosBoxOptions& options) {
    return "[sdl]\noutput=surface\n"
           "[dosbox]\nmemsize=" +
           std::to_string(options.memoryMegabytes) +
           "\n"
           "[cpu]\ncore=auto\ncycles=" +
           options.cycles +
           "\n"
           "[mixer]\nnosound=true\n"
           "[autoexec]\n"
           "mount c \"" +
           driveC.string() +
           "\"\n"
           "c:\n"
           "\\RUNNER\\RUN.BAT\n";
}

std::optional<int> readExitCode(const fs::path& file) {
    const std::optional<std::string> text = readFileBytes(file);
    if (!text) {
        return std::nullopt;
    }
    try {
        return std::stoi(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<DosScreen> readScreen(const fs::path& file) {
    const std::optional<std::string> bytes = readFileBytes(file);
    DosScreen screen;
    if (!bytes || bytes->size() != screen.cells.size() + 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < screen.cells.size(); ++i) {
        screen.cells[i] = static_cast<std::uint8_t>((*bytes)[i]);
    }
    screen.cursorColumn = static_cast<std::uint8_t>((*bytes)[screen.cells.size()]);
    screen.cursorRow = static_cast<std::uint8_t>((*bytes)[screen.cells.size() + 1]);
    return screen;
}

}  // namespace

char DosScreen::character(int column, int row) const {
    return static_cast<char>(
        cells[static_cast<std::size_t>(((row - 1) * kColumns + column - 1) * 2)]);
}

std::uint8_t DosScreen::attribute(int column, int row) const {
    return cells[static_cast<std::size_t>(((row - 1) * kColumns + column - 1) * 2 + 1)];
}

std::string DosScreen::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) {
        text += character(column, row);
    }
    return text;
}

fs::path dosBuildDirectory() {
    return fs::path(ZAVI_DOS_BUILD_DIR);
}

std::string dosTestsUnavailable() {
    const fs::path screen = dosBuildDirectory() / "dos-tests" / "SCREEN.EXE";
    if (!fs::exists(screen)) {
        return "no DOS build in " + dosBuildDirectory().string() + " (make dos builds it)";
    }
    if (runProgram({.argv = {"sh", "-c", "command -v dosbox"}}).exitCode != 0) {
        return "DOSBox is not installed (make dos installs it)";
    }
    return "";
}

std::string exitCodeLines(std::string_view file) {
    // `if errorlevel N` holds for every code of N or more: counting up, the
    // last one that holds sets the code. (A redirection on an `if` line is
    // made whether or not the `if` holds, so only the last line writes.)
    std::string lines;
    for (int code = 0; code <= 255; ++code) {
        lines += "if errorlevel " + std::to_string(code) + " set ZAVIRC=" + std::to_string(code) +
                 "\r\n";
    }
    lines += "echo %ZAVIRC% > " + std::string(file) + "\r\nset ZAVIRC=\r\n";
    return lines;
}

DosBoxOutcome runInDosBox(const fs::path& driveC, const std::vector<DosStep>& steps,
                          const DosBoxOptions& options) {
    const fs::path runner = driveC / std::string(kRunnerFolder);
    fs::remove_all(runner);
    fs::create_directories(runner);
    fs::copy_file(dosBuildDirectory() / "dos-tests" / "SCREEN.EXE", runner / "SCREEN.EXE");
    fs::copy_file(dosBuildDirectory() / "HDPMI32.EXE", runner / "HDPMI32.EXE");
    writeFileBytes(runner / "RUN.BAT", batchFile(steps, options));

    // DOSBox's configuration and its home (where it would write its own
    // default configuration) lie outside drive C:.
    ScratchDirectory home("zavi-dosbox-");
    const fs::path conf = home.path() / "dosbox.conf";
    writeFileBytes(conf, configuration(fs::absolute(driveC), options));
    const ProgramOutcome run =
        runProgram({.argv = {"timeout", "-k", "5", std::to_string(options.timeoutSeconds), "dosbox",
                             "-conf", conf.string()},
                    .workingDirectory = home.path().string(),
                    .environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "HOME=" + home.path().string()},
                    .limit = std::chrono::seconds(options.timeoutSeconds + 30)});

    DosBoxOutcome outcome;
    outcome.log = run.output + run.errors;
    outcome.finished = fs::exists(hostFile(driveC, "\\RUNNER\\DONE.TXT"));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        DosStepOutcome step;
        step.exitCode = readExitCode(hostFile(driveC, exitCodeFile(i)));
        if (steps[i].readScreen) {
            step.screen = readScreen(hostFile(driveC, screenFile(i)));
        }
        outcome.steps.push_back(step);
    }
    if (outcome.finished) {
        std::error_code ignored;
        fs::remove_all(runner, ignored);
    }
    return outcome;
}

}  // namespace zavi::testing
