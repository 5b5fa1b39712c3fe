#pragma once
// A small pool of worker threads for work the frame must not wait on (rasterizing pictures).
//
// The one place the engine starts threads. With zero threads (or a build without them,
// DRESSUP_NO_THREADS) posted jobs wait in the queue and run on the main thread, in slices of a
// bounded time between frames (RunFor) or when a frame must have their result (Wait).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class WorkerPool {
  public:
    // A posted job: whoever takes it first runs it, a worker or a frame that waits for it.
    struct Task {
        std::function<void()> run;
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
    TaskPtr Post(std::function<void()> job, bool urgent = true);
    // Until the task has run: runs it here if no worker has taken it yet, else waits for it.
    void Wait(const TaskPtr& task);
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
