// run_on_pty: runs a program on a pseudo-terminal of 80 by 25 several times
// and prints the wall time and the bytes it wrote to the terminal, for the
// benchmark's figures of the progress screen.
//
//   run_on_pty --cwd DIR [--runs N] -- PROGRAM [ARGUMENTS...]
//
// Each run starts PROGRAM in DIR with the pseudo-terminal as its standard
// input, output and error, and reads everything it writes there until it
// ends. Prints one line per run:
//   run <i> exit <code> wall_us <microseconds> bytes <count>
// then
//   median_wall_us <microseconds>
//   median_bytes <count>
// Exits 1 when any run ended with a code other than 0.
#include <pty.h>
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
#include <vector>

namespace {

struct Measure {
    int exitCode = -1;
    long long wallMicroseconds = 0;
    long long bytes = 0;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: run_on_pty --cwd DIR [--runs N] -- PROGRAM [ARGUMENTS...]\n");
    std::exit(2);
}

Measure runOnce(const std::string& directory, const std::vector<char*>& argv) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        std::exit(1);
    }
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) {
            std::perror("run_on_pty: chdir");
            _exit(127);
        }
        execv(argv[0], argv.data());
        std::perror("run_on_pty: exec");
        _exit(127);
    }
    // Everything the program writes is taken at once, so that it never waits
    // for the terminal; the end of its output shows as EIO on the master.
    Measure measure;
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = read(master, buffer.data(), buffer.size());
        if (got > 0) {
            measure.bytes += got;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("waitpid");
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    close(master);
    measure.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    measure.wallMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();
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
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--") {
            ++i;
            break;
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
    bool allGood = true;
    for (int run = 1; run <= runs; ++run) {
        const Measure measure = runOnce(directory, programArguments);
        std::printf("run %d exit %d wall_us %lld bytes %lld\n", run, measure.exitCode,
                    measure.wallMicroseconds, measure.bytes);
        walls.push_back(measure.wallMicroseconds);
        bytes.push_back(measure.bytes);
        allGood = allGood && measure.exitCode == 0;
    }
    std::printf("median_wall_us %lld\nmedian_bytes %lld\n", median(walls), median(bytes));
    return allGood ? 0 : 1;
}
