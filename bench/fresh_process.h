#pragma once
// Start-up timed the way a player meets it: a new process each time (program loading, shared
// libraries and cold memory included), from fork to the moment the child reports that its
// first frame is drawn. The child's peak memory comes with it.
//
//   parent: FreshRun run; RunFresh({"--fresh-child", scene}, run, error);
//   child:  ...first frame...; ReportReady(argv); _exit(0);
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace bench_support {

struct FreshRun {
    double ms = 0;     // fork to first frame
    long peakKiB = 0;  // the child's maximum resident set
};

// Runs this program again with `args` plus the write end of a pipe as the last argument;
// false with `error` when the child failed or never reported.
inline bool RunFresh(const std::vector<std::string>& args, FreshRun& out, std::string& error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return error = std::string("pipe: ") + std::strerror(errno), false;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return error = std::string("fork: ") + std::strerror(errno), false;
    }
    if (pid == 0) {
        close(fds[0]);
        int ready = dup(fds[1]);  // without close-on-exec, so the program can answer
        std::vector<std::string> all = args;
        all.push_back(std::to_string(ready));
        std::vector<char*> argv{const_cast<char*>("bench-child")};
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(fds[1]);
    char byte = 0;
    ssize_t n;
    do n = read(fds[0], &byte, 1);
    while (n < 0 && errno == EINTR);
    auto ready = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return error = "wait4 failed", false;
    if (n != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return error = "the child process failed before its first frame (status " +
                       std::to_string(status) + ")",
               false;
    out.ms = std::chrono::duration<double, std::milli>(ready - start).count();
    out.peakKiB = usage.ru_maxrss;
    return true;
}

// In the child: tells the parent (whose pipe is the last argument) that the first frame is done.
inline void ReportReady(int argc, char** argv) {
    int fd = std::atoi(argv[argc - 1]);
    char byte = 1;
    ssize_t n;
    do n = write(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
}

// Two kinds of start-up timed in turns (the order swapped every round, so a machine that
// speeds up or slows down meanwhile weighs on both alike). The iteration time is B's; the
// counters give A's mean, B over A, and both peaks.
template <class State>
void PairedFresh(State& state, const std::vector<std::string>& a, const std::vector<std::string>& b,
                 const std::string& aName) {
    double sumA = 0, sumB = 0;
    long peakA = 0, peakB = 0;
    int round = 0;
    for (auto _ : state) {
        FreshRun runA, runB;
        std::string error;
        bool ok = round++ % 2 == 0 ? RunFresh(a, runA, error) && RunFresh(b, runB, error)
                                   : RunFresh(b, runB, error) && RunFresh(a, runA, error);
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(runB.ms / 1000.0);
        sumA += runA.ms;
        sumB += runB.ms;
        peakA = std::max(peakA, runA.peakKiB);
        peakB = std::max(peakB, runB.peakKiB);
    }
    if (round == 0 || sumA <= 0) return;
    state.counters[aName + "_ms"] = sumA / round;
    state.counters["ratio"] = sumB / sumA;
    state.counters[aName + "_peak_kib"] = static_cast<double>(peakA);
    state.counters["peak_kib"] = static_cast<double>(peakB);
}

}  // namespace bench_support
