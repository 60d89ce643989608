// The ordered worker pool: a start order of the caller's, the untimed take, a
// job's failure handed to the caller. Leads, tally limits and stops are tested
// through the search's workers.
#include "platform/OrderedWorkerPool.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sorvane {
namespace {

TEST(OrderedWorkerPool, StartsJobsInTheGivenOrderAndHandsThemOverInJobOrder) {
    std::mutex mutex;
    std::vector<std::size_t> started;
    std::atomic<bool> open{false};
    OrderedWorkerPool::Plan plan;
    plan.jobs = 3;
    plan.threads = 1;
    plan.startOrder = {2, 0, 1};
    OrderedWorkerPool pool(plan, [&](unsigned, std::size_t job, const std::atomic<bool>&) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            started.push_back(job);
        }
        while (!open.load())
            std::this_thread::yield();
        return std::uint64_t{0};
    });
    const auto count = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return started.size();
    };
    while (count() < 1)
        std::this_thread::yield();
    open = true;
    while (count() < 3)
        std::this_thread::yield();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pool.Take(i), OrderedWorkerPool::Taken::Done);
    EXPECT_EQ(started, (std::vector<std::size_t>{2, 0, 1}));
}

TEST(OrderedWorkerPool, UntimedTakeRaisesAJobsFailureAndRunsHereWithoutThreads) {
    OrderedWorkerPool::Plan plan;
    plan.jobs = 1;
    plan.threads = 1;
    std::atomic<bool> began{false};
    OrderedWorkerPool failing(
        plan, [&](unsigned, std::size_t, const std::atomic<bool>&) -> std::uint64_t {
            began = true;
            throw std::runtime_error("read failed");
        });
    while (!began.load())
        std::this_thread::yield();
    EXPECT_THROW(failing.Take(0), std::runtime_error);

    plan.jobs = 2;
    plan.threads = 0;
    OrderedWorkerPool none(plan,
                           [](unsigned, std::size_t, const std::atomic<bool>&) -> std::uint64_t {
                               throw std::logic_error("not on a worker");
                           });
    EXPECT_EQ(none.Threads(), 0u);
    EXPECT_EQ(none.Take(0), OrderedWorkerPool::Taken::RunHere);
    EXPECT_EQ(none.Take(1), OrderedWorkerPool::Taken::RunHere);
}

} // namespace
} // namespace sorvane
