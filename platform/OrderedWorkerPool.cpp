// The ordered worker pool.
#include "platform/OrderedWorkerPool.h"

#include <algorithm>
#include <numeric>

namespace sorvane {
namespace {

std::vector<std::size_t> StartOrder(std::vector<std::size_t> order, std::size_t jobs) {
    if (order.empty()) {
        order.resize(jobs);
        std::iota(order.begin(), order.end(), std::size_t{0});
    }
    return order;
}

} // namespace

OrderedWorkerPool::OrderedWorkerPool(Plan plan, Job job)
    : order_(StartOrder(std::move(plan.startOrder), plan.jobs)),
      lead_(std::max<std::size_t>(1, plan.lead)), tallyLimit_(plan.tallyLimit),
      job_(std::move(job)), started_(plan.jobs, false), done_(plan.jobs, false),
      failures_(plan.jobs) {
    const auto threads = static_cast<unsigned>(std::min<std::size_t>(plan.threads, plan.jobs));
    try {
        for (unsigned i = 0; i < threads; ++i)
            workers_.emplace_back([this, i] { Work(i); });
    } catch (...) {
        // No thread to be had: the ones started go on, and the caller runs the rest itself.
    }
}

OrderedWorkerPool::~OrderedWorkerPool() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        cancelled_.store(true, std::memory_order_relaxed);
    }
    room_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

unsigned OrderedWorkerPool::DefaultThreads(std::size_t jobs, unsigned most) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({jobs, cores, most}));
}

// Under the lock: waits for room and picks the next job to start; false when
// the worker is to end.
bool OrderedWorkerPool::NextJob(std::unique_lock<std::mutex>& lock, std::size_t& job) {
    for (;;) {
        while (next_ < order_.size() && started_[order_[next_]])
            ++next_;
        if (stopping_ || next_ == order_.size() || tally_ > tallyLimit_) return false;
        job = order_[next_];
        if (job < released_ || job - released_ < lead_) break;
        room_.wait(lock);
    }
    ++next_;
    started_[job] = true;
    return true;
}

void OrderedWorkerPool::Work(unsigned worker) {
    for (;;) {
        std::size_t i;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!NextJob(lock, i)) return;
        }
        std::uint64_t added = 0;
        std::exception_ptr failure;
        try {
            added = job_(worker, i, cancelled_);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_[i] = true;
            failures_[i] = failure;
            tally_ += added;
        }
        finished_.notify_all();
    }
}

OrderedWorkerPool::Taken OrderedWorkerPool::Take(std::size_t i,
                                                 const std::function<bool()>& waiting,
                                                 std::chrono::milliseconds waitStep) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_[i]) {
        started_[i] = true;
        return Taken::RunHere;
    }
    while (!finished_.wait_for(lock, waitStep, [&] { return done_[i]; })) {
        lock.unlock();
        const bool stop = waiting();
        lock.lock();
        if (stop) return Taken::Stopped;
    }
    return Finish(i);
}

OrderedWorkerPool::Taken OrderedWorkerPool::Take(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_[i]) {
        started_[i] = true;
        return Taken::RunHere;
    }
    finished_.wait(lock, [&] { return done_[i]; });
    return Finish(i);
}

// Under the lock, job i done: raises its failure.
OrderedWorkerPool::Taken OrderedWorkerPool::Finish(std::size_t i) {
    if (failures_[i]) std::rethrow_exception(failures_[i]);
    return Taken::Done;
}

void OrderedWorkerPool::Release(std::size_t i) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = std::max(released_, i + 1);
    }
    room_.notify_all();
}

} // namespace sorvane
