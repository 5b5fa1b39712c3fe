#include "platform/render/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
