/*
 * Runs a program to its end and returns its output, errors and exit code. Arguments and
 * environment are prepared before the fork; the child then redirects its streams and executes the
 * program. The parent drains both pipes until they close and only then collects the exit status.
 */
#include "support/command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/exec_arguments.h"

extern char** environ;

namespace zavi::testing {

CommandResult runCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
    if (argv.empty()) {
        throw std::invalid_argument("runCommand: no program");
    }
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = environmentWith(options.environment);
    std::vector<char*> argumentPointers = execPointers(arguments);
    std::vector<char*> environmentPointers = execPointers(environment);

    int outPipe[2];
    int errPipe[2];
    // The close-on-exec flag is not copied by dup2, so the program keeps just its standard streams
    // and no stray pipe ends.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("runCommand: no pipe for " + argv[0]);
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("runCommand: cannot start " + argv[0]);
    }
    if (pid == 0) {
        unblockSignalsForExec();
        int input = ::open("/dev/null", O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            ::_exit(127);
        }
        // Set before execvp, which searches the PATH of the current environ.
        environ = environmentPointers.data();
        ::execvp(argumentPointers[0], argumentPointers.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    CommandResult result;
    pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* targets[2] = {&result.output, &result.errors};
    int openStreams = 2;
    // Both pipes are polled together, since a program blocked on a full error pipe would never end
    // its output.
    while (openStreams > 0) {
        if (::poll(streams, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(streams[i].fd);
                // poll skips negative descriptors, so a finished stream is no longer watched.
                streams[i].fd = -1;
                --openStreams;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by signal 9 gives 128 + 9 = 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace zavi::testing
