// A pool of worker threads that run numbered jobs ahead of a caller who takes
// their results one by one in job order and does everything else itself: the
// start-up load's read-ahead and the scan of a large search both go through it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvane {

class OrderedWorkerPool {
public:
    // Runs job `job` on worker `worker` (0 to threads - 1; a worker's jobs run
    // one after another) into storage of the caller's, and returns how much it
    // adds to the tally (a search's hits). It may end early when `cancelled`
    // becomes true.
    using Job = std::function<std::uint64_t(unsigned worker, std::size_t job,
                                            const std::atomic<bool>& cancelled)>;

    static constexpr std::size_t kNoLead = std::numeric_limits<std::size_t>::max();
    static constexpr std::uint64_t kNoTallyLimit = std::numeric_limits<std::uint64_t>::max();

    struct Plan {
        std::size_t jobs = 0;
        unsigned threads = 0; // at most one a job; none: the caller runs every job itself
        // The order the workers start the jobs in; empty, in job order.
        std::vector<std::size_t> startOrder;
        // No job starts `lead` or more places past the lowest one not released yet...
        std::size_t lead = kNoLead;
        // ...nor once the jobs finished add up to more than `tallyLimit`.
        std::uint64_t tallyLimit = kNoTallyLimit;
    };

    // Starts the workers; when no thread can be had, those started go on and
    // the caller runs the rest itself.
    OrderedWorkerPool(Plan plan, Job job);
    // Sets `cancelled`, lets the workers end the jobs they are running and waits for them.
    ~OrderedWorkerPool();
    OrderedWorkerPool(const OrderedWorkerPool&) = delete;
    OrderedWorkerPool& operator=(const OrderedWorkerPool&) = delete;

    enum class Taken {
        Done,    // a worker ran the job: its results are ready
        RunHere, // no worker has started it: the caller runs it itself
        Stopped, // `waiting` asked to stop while the job was running
    };
    // Takes job i, each once. While a worker is still running it, `waiting`
    // runs about every `waitStep`; true from it stops the wait. A job that
    // raised an exception raises it here.
    Taken Take(std::size_t i, const std::function<bool()>& waiting,
               std::chrono::milliseconds waitStep);
    // The same, waiting for as long as the job takes.
    Taken Take(std::size_t i);
    // The caller is done with job i and its results: the workers may go further ahead.
    void Release(std::size_t i);

    unsigned Threads() const { return static_cast<unsigned>(workers_.size()); }

    // The number of workers for `jobs` jobs on this machine: one a core, at most `most`.
    static unsigned DefaultThreads(std::size_t jobs, unsigned most);

private:
    void Work(unsigned worker);
    bool NextJob(std::unique_lock<std::mutex>& lock, std::size_t& job);
    Taken Finish(std::size_t i);

    const std::vector<std::size_t> order_;
    const std::size_t lead_;
    const std::uint64_t tallyLimit_;
    const Job job_;
    std::vector<bool> started_, done_;
    std::vector<std::exception_ptr> failures_;
    std::size_t next_ = 0;     // in order_: the first job not known to be started
    std::size_t released_ = 0; // the jobs the caller is done with
    std::uint64_t tally_ = 0;
    bool stopping_ = false;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable finished_; // a job was run
    std::condition_variable room_;     // a job was released, or the workers must stop
    std::vector<std::thread> workers_;
};

} // namespace sorvane
