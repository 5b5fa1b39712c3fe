#include "platform/render/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::WorkerPool;

// Without threads (the web build's case) nothing runs behind the frame's back: jobs wait for a
// slice between frames, urgent ones first, or for a frame that needs one of them.
TEST(WorkerPoolTest, WithoutThreadsJobsRunInSlicesOrWhenWaitedFor) {
    WorkerPool pool(0);
    EXPECT_EQ(pool.Threads(), 0);
    std::vector<int> order;
    pool.Post([&] { order.push_back(1); }, false);
    auto urgent = pool.Post([&] { order.push_back(2); });
    auto waited = pool.Post([&] { order.push_back(3); }, false);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(pool.RunFor(0), 0) << "a spent slice starts nothing";
    pool.Wait(waited);  // runs that one here, now, ahead of the queue
    EXPECT_EQ(order, (std::vector<int>{3}));
    EXPECT_TRUE(waited->finished.load());
    EXPECT_EQ(pool.RunFor(1), 2);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    pool.Wait(urgent);  // already done: returns at once
    EXPECT_EQ(pool.Queued(), 0u);
    EXPECT_EQ(pool.RanOnThreads(), 0) << "jobs run by the caller are not the threads'";
}

TEST(WorkerPoolTest, ThreadsRunEveryJobOnceAndWaitingSeesItDone) {
    WorkerPool pool(3);
    std::atomic<int> ran{0}, elsewhere{0};
    const auto here = std::this_thread::get_id();
    std::vector<WorkerPool::TaskPtr> tasks;
    for (int i = 0; i < 200; ++i)
        tasks.push_back(pool.Post(
            [&] {
                ran.fetch_add(1);
                if (std::this_thread::get_id() != here) elsewhere.fetch_add(1);
            },
            i % 2));
    for (auto& t : tasks) pool.Wait(t);
    EXPECT_EQ(ran.load(), 200);
    // What the page reads to tell that its workers made rasters: only what they ran.
    EXPECT_EQ(pool.RanOnThreads(), elsewhere.load());
    for (auto& t : tasks) EXPECT_TRUE(t->finished.load());
    pool.SetThreads(0);  // stopping with nothing queued leaves nothing behind
    EXPECT_EQ(pool.Threads(), 0);
}

// Jobs that say what they hold run side by side only while they fit the allowance together;
// a small one goes past a large one waiting for room, and one larger than the whole allowance
// still runs, alone.
TEST(WorkerPoolTest, RunningJobsStayWithinTheAllowance) {
    WorkerPool pool(4);
    pool.SetAllowance(100);
    std::mutex m;
    size_t held = 0, most = 0;
    std::atomic<int> ran{0};
    auto job = [&](size_t bytes) {
        return [&, bytes] {
            {
                std::lock_guard lock(m);
                held += bytes;
                most = std::max(most, held);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            {
                std::lock_guard lock(m);
                held -= bytes;
            }
            ran.fetch_add(1);
        };
    };
    std::vector<WorkerPool::TaskPtr> tasks;
    for (int i = 0; i < 12; ++i) tasks.push_back(pool.Post(job(60), true, 60));
    tasks.push_back(pool.Post(job(250), true, 250));
    for (int i = 0; i < 12; ++i) tasks.push_back(pool.Post(job(10), true, 10));
    // Waited for without Wait, which would run a job here past the allowance.
    auto finish = [&] {
        for (int i = 0; i < 5000 && ran.load() < static_cast<int>(tasks.size()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    finish();
    EXPECT_EQ(ran.load(), 25);
    EXPECT_LE(most, 250u) << "the large job ran beside others";
    EXPECT_EQ(pool.RunningBytes(), 0u);
    // Without the large one, what ran together fits the allowance.
    most = 0;
    ran = 0;
    tasks.clear();
    for (int i = 0; i < 12; ++i) tasks.push_back(pool.Post(job(60), i % 2, 60));
    for (int i = 0; i < 12; ++i) tasks.push_back(pool.Post(job(30), true, 30));
    finish();
    EXPECT_EQ(ran.load(), 24);
    EXPECT_LE(most, 100u);
    EXPECT_GT(most, 60u) << "small jobs ran beside a large one";
}

// A job cancelled before anyone took it never runs and reads as finished; one that ran cannot
// be cancelled.
TEST(WorkerPoolTest, CancelledJobsDoNotRun) {
    WorkerPool pool(0);
    int ran = 0;
    auto dropped = pool.Post([&] { ran += 1; });
    auto kept = pool.Post([&] { ran += 10; });
    EXPECT_TRUE(pool.Cancel(dropped));
    EXPECT_TRUE(dropped->finished.load());
    pool.Wait(dropped);  // returns at once
    EXPECT_EQ(pool.RunFor(1), 1);
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(pool.Cancel(kept));
    EXPECT_EQ(pool.Queued(), 0u);
}

}  // namespace
