// run_measured: runs a program several times and prints the wall time and the
// peak memory of every run, for the benchmark.
//
//   run_measured --cwd DIR [--runs N] -- PROGRAM [ARGUMENTS...]
//
// Each run starts PROGRAM in DIR with standard input and output on /dev/null
// (so no screen is drawn) and standard error kept. Prints one line per run:
//   run <i> exit <code> wall_us <microseconds> maxrss_kb <kilobytes>
// then
//   median_wall_us <microseconds>
//   max_maxrss_kb <kilobytes>
// Exits 1 when any run ended with a code other than 0.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
    long maxResidentKilobytes = 0;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: run_measured --cwd DIR [--runs N] -- PROGRAM [ARGUMENTS...]\n");
    std::exit(2);
}

Measure runOnce(const std::string& directory, const std::vector<char*>& argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
            chdir(directory.c_str()) != 0) {
            std::perror("run_measured: preparing the child");
            _exit(127);
        }
        execv(argv[0], argv.data());
        std::perror("run_measured: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    Measure measure;
    measure.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    measure.wallMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();
    measure.maxResidentKilobytes = usage.ru_maxrss;  // kilobytes on Linux
    return measure;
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
    long peak = 0;
    bool allGood = true;
    for (int run = 1; run <= runs; ++run) {
        const Measure measure = runOnce(directory, programArguments);
        std::printf("run %d exit %d wall_us %lld maxrss_kb %ld\n", run, measure.exitCode,
                    measure.wallMicroseconds, measure.maxResidentKilobytes);
        walls.push_back(measure.wallMicroseconds);
        peak = std::max(peak, measure.maxResidentKilobytes);
        allGood = allGood && measure.exitCode == 0;
    }
    std::sort(walls.begin(), walls.end());
    const std::size_t middle = walls.size() / 2;
    const long long median =
        walls.size() % 2 == 1 ? walls[middle] : (walls[middle - 1] + walls[middle]) / 2;
    std::printf("median_wall_us %lld\nmax_maxrss_kb %ld\n", median, peak);
    return allGood ? 0 : 1;
}
