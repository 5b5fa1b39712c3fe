#pragma once
// A small pool of worker threads for work the frame must not wait on (rasterizing pictures).
//
// The one place the engine starts threads. With zero threads (or a build without them,
// DRESSUP_NO_THREADS) posted jobs wait in the queue and run on the main thread, in slices of a
// bounded time between frames (RunFor) or when a frame must have their result (Wait).
//
// A job may say how many bytes it holds while it runs: the threads start no job that would
// take what runs past the pool's allowance (but one job always runs, and a frame that waits
// runs its own), so memory in flight stays bounded however many jobs are queued.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class WorkerPool {
  public:
    // A posted job: whoever takes it first runs it, a worker or a frame that waits for it.
    struct Task {
        std::function<void()> run;
        size_t bytes = 0;  // held while it runs
        std::atomic<bool> taken{false};
        std::atomic<bool> finished{false};
    };
    using TaskPtr = std::shared_ptr<Task>;

    // The engine's shared pool; its size defaults to DefaultThreads().
    static WorkerPool& Shared();
    // One less than the cores this process may use, at least one and at most four; zero
    // without threads.
    static int DefaultThreads();

    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Urgent jobs (what a frame shows) go before the others (what it may show soon); each
    // kind first in, first out.
    TaskPtr Post(std::function<void()> job, bool urgent = true, size_t bytes = 0);
    // The most bytes the threads' running jobs may hold together (unlimited by default). A
    // queued job that does not fit waits while smaller ones behind it run.
    void SetAllowance(size_t bytes);
    // Bytes the running jobs hold now.
    size_t RunningBytes() const;
    // Until the task has run: runs it here if no worker has taken it yet, else waits for it.
    void Wait(const TaskPtr& task);
    // Drops a job nobody started yet (it then reads as finished without running); false when
    // it has been started.
    bool Cancel(const TaskPtr& task);
    // Runs queued jobs on the calling thread, starting none after `seconds` have passed.
    // Returns how many ran.
    int RunFor(double seconds);

    int Threads() const;
    // How many jobs the worker threads ran (not the calling thread).
    long RanOnThreads() const;
    // Stops the threads (after their current job) and starts `threads` new ones.
    void SetThreads(int threads);
    size_t Queued() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
