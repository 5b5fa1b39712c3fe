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
    size_t allowance = SIZE_MAX;        // bytes the running jobs may hold together
    size_t running = 0;                 // bytes they hold now

    bool Fits(const Task& t) const {
        return running == 0 || t.bytes <= allowance - std::min(allowance, running);
    }
    // The next job not taken yet that fits the allowance (any, with `all`), or none; jobs a
    // waiting frame took are dropped from the queues. Called with the lock held.
    TaskPtr Next(bool all = false) {
        for (auto* queue : {&urgent, &later})
            for (auto it = queue->begin(); it != queue->end();) {
                if ((*it)->taken.load()) {
                    it = queue->erase(it);
                    continue;
                }
                if (!all && !Fits(**it)) {
                    ++it;
                    continue;
                }
                TaskPtr t = std::move(*it);
                queue->erase(it);
                t->taken.store(true);
                running += t->bytes;
                return t;
            }
        return nullptr;
    }
    // Whether a thread would find a job to start. Called with the lock held.
    bool Startable() const {
        for (auto* queue : {&urgent, &later})
            for (const TaskPtr& t : *queue)
                if (!t->taken.load() && Fits(*t)) return true;
        return false;
    }
    void Run(const TaskPtr& t) {
        t->run();
        t->run = nullptr;
        {
            std::lock_guard lock(mutex);
            running -= t->bytes;
            t->finished.store(true);
        }
#ifndef DRESSUP_NO_THREADS
        changed.notify_all();
        // What it held may let a job that did not fit start now.
        if (t->bytes) wake.notify_all();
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

WorkerPool::TaskPtr WorkerPool::Post(std::function<void()> job, bool urgent, size_t bytes) {
    auto task = std::make_shared<Task>();
    task->run = std::move(job);
    task->bytes = bytes;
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
    bool mine;
    {
        // Taken under the lock, so that its bytes count while it runs here.
        std::lock_guard lock(state_->mutex);
        mine = !task->taken.exchange(true);
        if (mine) state_->running += task->bytes;
    }
    if (mine) {
        state_->Run(task);
        return;
    }
#ifndef DRESSUP_NO_THREADS
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return task->finished.load(); });
#endif
}

bool WorkerPool::Cancel(const TaskPtr& task) {
    if (!task) return false;
    {
        std::lock_guard lock(state_->mutex);
        if (task->taken.exchange(true)) return false;
        task->run = nullptr;
        task->finished.store(true);  // the queues drop it as taken
    }
#ifndef DRESSUP_NO_THREADS
    state_->changed.notify_all();
#endif
    return true;
}

int WorkerPool::RunFor(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int ran = 0;
    while (std::chrono::steady_clock::now() < end) {
        TaskPtr t;
        {
            // One job at a time on this thread: the allowance has nothing to hold back.
            std::lock_guard lock(state_->mutex);
            t = state_->Next(/*all=*/true);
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

void WorkerPool::SetAllowance(size_t bytes) {
    {
        std::lock_guard lock(state_->mutex);
        state_->allowance = bytes;
    }
#ifndef DRESSUP_NO_THREADS
    state_->wake.notify_all();
#endif
}

size_t WorkerPool::RunningBytes() const {
    std::lock_guard lock(state_->mutex);
    return state_->running;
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
                    s->wake.wait(lock, [&] { return s->stopping || s->Startable(); });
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
