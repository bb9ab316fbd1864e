/*
 * Starts programs with fork and exec, sends their two output streams to files in a scratch
 * directory and reads those files back. Files, unlike pipes, do not make a program wait for a
 * reader. waitForExit sets ended_ once it has collected the child, and from then on signal and the
 * destructor leave the process number alone. runProgram puts a time limit on top of the same
 * class.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "support/exec_arguments.h"
#include "support/test_files.h"

extern char** environ;

namespace zavi::testing {

BackgroundProgram::BackgroundProgram(const ProgramRun& run) {
    if (run.argv.empty()) {
        throw std::invalid_argument("BackgroundProgram needs at least the program's path");
    }
    // Everything the child needs is prepared before the fork, so that the
    // child only redirects, changes its directory and calls exec.
    std::vector<std::string> arguments = run.argv;
    std::vector<std::string> environment = environmentWith(run.environment);
    std::vector<char*> argv = execPointers(arguments);
    std::vector<char*> envp = execPointers(environment);
    const std::string output = (streams_.path() / "output").string();
    const std::string errors = (streams_.path() / "errors").string();
    const std::string failure = "BackgroundProgram: cannot start " + run.argv[0] + "\n";

    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed for " + run.argv[0]);
    }
    if (pid_ == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves out the exit handlers and the stream buffers that the child has copied from
        // the test process.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        // A signal mask survives exec, so signals blocked in the test would stay blocked in the
        // program.
        unblockSignalsForExec();
        // Done before exec, so a relative argv[0] with a slash in it is looked up from the new
        // directory.
        if (!run.workingDirectory.empty() && ::chdir(run.workingDirectory.c_str()) != 0) {
            ::_exit(127);
        }
        // execvp looks the program up on the PATH of `environ`: the program's own.
        environ = envp.data();
        ::execvp(argv[0], argv.data());
        // Reached only when exec failed. Descriptor 2 is the errors file by now, so the message
        // arrives in the outcome's errors, next to exit code 127.
        [[maybe_unused]] ssize_t ignored = ::write(2, failure.data(), failure.size());
        ::_exit(127);
    }
}

BackgroundProgram::~BackgroundProgram() {
    // SIGKILL cannot be caught, so the wait that follows comes to an end; it also keeps the child
    // from staying behind as a zombie.
    if (!ended_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void BackgroundProgram::signal(int signalNumber) const {
    // The system may give the number of a collected process to another one, which must not get the
    // signal.
    if (!ended_) {
        ::kill(pid_, signalNumber);
    }
}

std::string BackgroundProgram::errorsSoFar() const {
    return readFileBytes(streams_.path() / "errors").value_or("");
}

std::optional<ProgramOutcome> BackgroundProgram::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            break;
        }
        // A child can be collected once only: a second call after a successful one fails here and
        // returns nothing.
        if (done < 0 && errno != EINTR) {
            return std::nullopt;
        }
        // Looked at after the poll, so even a timeout of 0 notices a program that has already
        // ended.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended_ = true;
    ProgramOutcome outcome;
    // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.output = readFileBytes(streams_.path() / "output").value_or("");
    outcome.errors = readFileBytes(streams_.path() / "errors").value_or("");
    return outcome;
}

ProgramOutcome runProgram(const ProgramRun& run) {
    BackgroundProgram program(run);
    if (std::optional<ProgramOutcome> outcome = program.waitForExit(run.limit)) {
        return *outcome;
    }
    program.signal(SIGKILL);
    // This second wait collects the child and what it wrote before the kill; the 137 it reports is
    // then replaced by -1.
    ProgramOutcome killed = program.waitForExit(std::chrono::minutes(1)).value_or(ProgramOutcome{});
    killed.exitCode = -1;
    killed.errors += "\n[" + run.argv[0] + " was killed: it still ran after " +
                     std::to_string(run.limit.count()) + " ms]\n";
    return killed;
}

bool programOnPath(const std::string& name) {
    return runProgram(ProgramRun{.argv = {"sh", "-c", "command -v " + name}}).exitCode == 0;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so it gets one more look after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace zavi::testing
