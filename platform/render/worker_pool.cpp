#include "platform/render/worker_pool.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif
#ifndef DRESSUP_NO_THREADS
#include <condition_variable>
#include <thread>
#endif

namespace platform {

struct WorkerPool::State {
    mutable std::mutex mutex;
    std::deque<TaskPtr> urgent, later;
#ifndef DRESSUP_NO_THREADS
    std::condition_variable wake;     // a job was queued, or the threads are to stop
    std::condition_variable changed;  // a job finished
    std::vector<std::thread> threads;
    bool stopping = false;
#endif
    std::atomic<long> ranOnThreads{0};  // jobs a worker thread ran (a page reads it)

    // The next job not taken yet, or none. Called with the lock held.
    TaskPtr Next() {
        for (auto* queue : {&urgent, &later})
            while (!queue->empty()) {
                TaskPtr t = std::move(queue->front());
                queue->pop_front();
                if (!t->taken.exchange(true)) return t;
            }
        return nullptr;
    }
    bool Empty() const {
        return urgent.empty() && later.empty();
    }
    void Run(const TaskPtr& t) {
        t->run();
        t->run = nullptr;
        {
            std::lock_guard lock(mutex);
            t->finished.store(true);
        }
#ifndef DRESSUP_NO_THREADS
        changed.notify_all();
#endif
    }
};

WorkerPool& WorkerPool::Shared() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // Rasters are megabytes each and come and go with the zoom. glibc raises its mmap
    // threshold after the first such block is freed and then serves the next ones from each
    // thread's heap, which keeps the memory once they are freed: keep big blocks mapped.
    static const bool mapped = [] {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        mallopt(M_ARENA_MAX, 2);
        return true;
    }();
    (void)mapped;
#endif
    static WorkerPool pool(DefaultThreads());
    return pool;
}

int WorkerPool::DefaultThreads() {
#ifdef DRESSUP_NO_THREADS
    return 0;
#else
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
    // The cores this process may run on (taskset, containers), not the machine's.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    return std::clamp(cores - 1, 1, 4);
#endif
}

WorkerPool::WorkerPool(int threads) : state_(std::make_shared<State>()) {
    SetThreads(threads);
}

WorkerPool::~WorkerPool() {
    SetThreads(0);
}

WorkerPool::TaskPtr WorkerPool::Post(std::function<void()> job, bool urgent) {
    auto task = std::make_shared<Task>();
    task->run = std::move(job);
    {
        std::lock_guard lock(state_->mutex);
        (urgent ? state_->urgent : state_->later).push_back(task);
    }
#ifndef DRESSUP_NO_THREADS
    state_->wake.notify_one();
#endif
    return task;
}

void WorkerPool::Wait(const TaskPtr& task) {
    if (!task || task->finished.load()) return;
    if (!task->taken.exchange(true)) {
        state_->Run(task);
        return;
    }
#ifndef DRESSUP_NO_THREADS
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return task->finished.load(); });
#endif
}

int WorkerPool::RunFor(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int ran = 0;
    while (std::chrono::steady_clock::now() < end) {
        TaskPtr t;
        {
            std::lock_guard lock(state_->mutex);
            t = state_->Next();
        }
        if (!t) break;
        state_->Run(t);
        ++ran;
    }
    return ran;
}

int WorkerPool::Threads() const {
#ifdef DRESSUP_NO_THREADS
    return 0;
#else
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->threads.size());
#endif
}

long WorkerPool::RanOnThreads() const {
    return state_->ranOnThreads.load(std::memory_order_relaxed);
}

size_t WorkerPool::Queued() const {
    std::lock_guard lock(state_->mutex);
    return state_->urgent.size() + state_->later.size();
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
            while (true) {
                TaskPtr t;
                {
                    std::unique_lock lock(s->mutex);
                    s->wake.wait(lock, [&] { return s->stopping || !s->Empty(); });
                    if (s->stopping) return;
                    t = s->Next();
                }
                if (t) {
                    // Counted before it finishes, so whoever waited for it sees it counted.
                    s->ranOnThreads.fetch_add(1, std::memory_order_relaxed);
                    s->Run(t);
                }
            }
        });
#endif
}

}  // namespace platform

#ifdef __EMSCRIPTEN__
// The page asks how many jobs its web workers ran (tests and the budgets' script).
extern "C" EMSCRIPTEN_KEEPALIVE long dressup_jobs_on_threads() {
    return platform::WorkerPool::Shared().RanOnThreads();
}
#endif
