#pragma once
// A small pool of worker threads for work the frame must not wait on (rasterizing pictures).
//
// The one place the engine starts threads. With zero threads (or a build without them,
// DRESSUP_NO_THREADS) posted jobs wait in the queue and run on the main thread, in slices of a
// bounded time between frames (RunFor) or when a frame must have their result (RunUntil).
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class WorkerPool {
  public:
    using Job = std::function<void()>;

    // The engine's shared pool; its size defaults to DefaultThreads().
    static WorkerPool& Shared();
    // One less than the cores, at least one and at most four; zero without threads.
    static int DefaultThreads();

    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queued jobs run first in, first out.
    void Post(Job job);
    // Runs queued jobs on the calling thread until `done()` holds, and waits for running ones
    // meanwhile: a frame that needs a result helps make it rather than idling.
    void RunUntil(const std::function<bool()>& done);
    // Runs queued jobs on the calling thread, starting none after `seconds` have passed.
    // Returns how many ran.
    int RunFor(double seconds);
    // Wakes RunUntil callers after a job outside the queue changed what they wait for.
    void Notify();

    int Threads() const;
    // Stops the threads (after their current job) and starts `threads` new ones.
    void SetThreads(int threads);
    size_t Queued() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform
