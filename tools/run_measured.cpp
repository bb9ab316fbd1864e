// run_measured: runs a program several times and prints the wall time and the
// peak memory of every run, for the benchmark.
//
//   run_measured --cwd DIR [--runs N] [--pty] -- PROGRAM [ARGUMENTS...]
//
// Each run starts PROGRAM in DIR with standard input and output on /dev/null
// (so no screen is drawn) and standard error kept; with --pty, on a
// pseudo-terminal of 80 by 25 instead, all three, whose output is read and
// counted as it comes; the terminal is made before the clock starts and let
// go after it stops, so that a run's time is the program's own. Prints one
// line per run:
//   run <i> exit <code> wall_us <microseconds> maxrss_kb <kilobytes> bytes <count>
// (bytes: written to the pseudo-terminal, 0 without --pty), then
//   median_wall_us <microseconds>
//   max_maxrss_kb <kilobytes>
//   median_bytes <count>
// Exits 1 when any run ended with a code other than 0.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Measure {
    int exitCode = -1;
    long long wallMicroseconds = 0;
    long maxResidentKilobytes = 0;
    long long bytes = 0;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: run_measured --cwd DIR [--runs N] [--pty] -- PROGRAM [ARGUMENTS...]\n");
    std::exit(2);
}

[[noreturn]] void startChild(const std::string& directory, const std::vector<char*>& argv) {
    if (chdir(directory.c_str()) != 0) {
        std::perror("run_measured: chdir");
        _exit(127);
    }
    execv(argv[0], argv.data());
    std::perror("run_measured: exec");
    _exit(127);
}

// Everything the program writes to the pseudo-terminal is taken at once, so
// that it never waits for the terminal; the end of its output shows as EIO.
long long drain(int master) {
    long long bytes = 0;
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = read(master, buffer.data(), buffer.size());
        if (got > 0) {
            bytes += got;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return bytes;
        }
    }
}

Measure runOnce(const std::string& directory, const std::vector<char*>& argv, bool pty) {
    Measure measure;
    // The pseudo-terminal is made before the clock starts: its making is
    // the benchmark's, not the program's, and takes as long as a short run.
    int master = -1;
    int slave = -1;
    if (pty) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
            std::perror("run_measured: openpty");
            std::exit(1);
        }
    }
    // Its output is taken beside the wait, so that a run ends when the
    // program does, not once the terminal has told its reader.
    std::thread reader;
    if (pty) {
        reader = std::thread([&measure, master] { measure.bytes = drain(master); });
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    if (pty) {
        child = fork();
        if (child == 0) {
            close(master);
            for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                if (dup2(slave, fd) < 0) {
                    std::perror("run_measured: preparing the child's terminal");
                    _exit(127);
                }
            }
            close(slave);
            startChild(directory, argv);
        }
    } else {
        child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0) {
                std::perror("run_measured: preparing the child");
                _exit(127);
            }
            startChild(directory, argv);
        }
    }
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    if (pty) {
        // Held open until now, so that the program's exit is not the last
        // close of the terminal, whose undoing is no part of the run either.
        close(slave);
        reader.join();
        close(master);
    }
    measure.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    measure.wallMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();
    measure.maxResidentKilobytes = usage.ru_maxrss;  // kilobytes on Linux
    return measure;
}

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory;
    int runs = 7;
    bool pty = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (option == "--pty") {
            pty = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage();
        }
        if (option == "--cwd") {
            directory = argv[++i];
        } else if (option == "--runs") {
            runs = std::atoi(argv[++i]);
        } else {
            usage();
        }
    }
    if (directory.empty() || i >= argc || runs < 1) {
        usage();
    }
    std::vector<char*> programArguments(argv + i, argv + argc);
    programArguments.push_back(nullptr);

    std::vector<long long> walls;
    std::vector<long long> bytes;
    long peak = 0;
    bool allGood = true;
    for (int run = 1; run <= runs; ++run) {
        const Measure measure = runOnce(directory, programArguments, pty);
        std::printf("run %d exit %d wall_us %lld maxrss_kb %ld bytes %lld\n", run, measure.exitCode,
                    measure.wallMicroseconds, measure.maxResidentKilobytes, measure.bytes);
        walls.push_back(measure.wallMicroseconds);
        bytes.push_back(measure.bytes);
        peak = std::max(peak, measure.maxResidentKilobytes);
        allGood = allGood && measure.exitCode == 0;
    }
    std::printf("median_wall_us %lld\nmax_maxrss_kb %ld\nmedian_bytes %lld\n", median(walls), peak,
                median(bytes));
    return allGood ? 0 : 1;
}
