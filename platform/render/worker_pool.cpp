#include "platform/render/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

#ifndef DRESSUP_NO_THREADS
#include <condition_variable>
#include <thread>
#endif

namespace platform {

struct WorkerPool::State {
    mutable std::mutex mutex;
    std::deque<Job> queue;
#ifndef DRESSUP_NO_THREADS
    std::condition_variable wake;     // a job was queued, or the threads are to stop
    std::condition_variable changed;  // a job finished
    std::vector<std::thread> threads;
    bool stopping = false;
#endif

    // Takes the next job, or none.
    bool Take(Job& out) {
        std::lock_guard lock(mutex);
        if (queue.empty()) return false;
        out = std::move(queue.front());
        queue.pop_front();
        return true;
    }
    void Finished() {
#ifndef DRESSUP_NO_THREADS
        { std::lock_guard lock(mutex); }
        changed.notify_all();
#endif
    }
};

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(DefaultThreads());
    return pool;
}

int WorkerPool::DefaultThreads() {
#ifdef DRESSUP_NO_THREADS
    return 0;
#else
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 4);
#endif
}

WorkerPool::WorkerPool(int threads) : state_(std::make_shared<State>()) {
    SetThreads(threads);
}

WorkerPool::~WorkerPool() {
    SetThreads(0);
}

void WorkerPool::Post(Job job) {
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(job));
    }
#ifndef DRESSUP_NO_THREADS
    state_->wake.notify_one();
#endif
}

void WorkerPool::RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        Job job;
        if (state_->Take(job)) {
            job();
            state_->Finished();
            continue;
        }
#ifndef DRESSUP_NO_THREADS
        // Nothing queued: what is awaited is running on a worker.
        std::unique_lock lock(state_->mutex);
        if (state_->threads.empty()) return;  // nothing will ever make it
        state_->changed.wait_for(lock, std::chrono::milliseconds(2));
#else
        return;
#endif
    }
}

int WorkerPool::RunFor(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int ran = 0;
    Job job;
    while (std::chrono::steady_clock::now() < end && state_->Take(job)) {
        job();
        state_->Finished();
        ++ran;
    }
    return ran;
}

void WorkerPool::Notify() {
    state_->Finished();
}

int WorkerPool::Threads() const {
#ifdef DRESSUP_NO_THREADS
    return 0;
#else
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->threads.size());
#endif
}

size_t WorkerPool::Queued() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

void WorkerPool::SetThreads(int threads) {
#ifdef DRESSUP_NO_THREADS
    (void)threads;
#else
    std::vector<std::thread> old;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        old.swap(state_->threads);
    }
    state_->wake.notify_all();
    for (std::thread& t : old) t.join();
    std::lock_guard lock(state_->mutex);
    state_->stopping = false;
    for (int i = 0; i < threads; ++i)
        state_->threads.emplace_back([s = state_] {
            std::unique_lock lock(s->mutex);
            while (true) {
                s->wake.wait(lock, [&] { return s->stopping || !s->queue.empty(); });
                if (s->stopping) return;
                Job job = std::move(s->queue.front());
                s->queue.pop_front();
                lock.unlock();
                job();
                lock.lock();
                s->changed.notify_all();
            }
        });
#endif
}

}  // namespace platform
