// The worker threads of a large search.
#include "search/SearchWorkers.h"

#include <utility>

namespace sorvane {
namespace {

constexpr unsigned kMostSearchWorkers = 8;

OrderedWorkerPool::Plan SearchPlan(std::size_t chunks, unsigned threads, std::size_t ahead,
                                   std::uint64_t hitLimit) {
    OrderedWorkerPool::Plan plan;
    plan.jobs = chunks;
    plan.threads = threads;
    plan.lead = ahead;
    plan.tallyLimit = hitLimit;
    return plan;
}

} // namespace

SearchWorkers::SearchWorkers(std::size_t chunks, unsigned threads, std::size_t ahead,
                             std::uint64_t hitLimit, ScanChunk scan)
    : pool_(SearchPlan(chunks, threads, ahead, hitLimit), std::move(scan)) {}

unsigned SearchWorkers::DefaultThreads(std::size_t chunks) {
    return OrderedWorkerPool::DefaultThreads(chunks, kMostSearchWorkers);
}

SearchWorkers::Taken SearchWorkers::Take(std::size_t i, const std::function<bool()>& waiting,
                                         std::chrono::milliseconds waitStep) {
    switch (pool_.Take(i, waiting, waitStep)) {
    case OrderedWorkerPool::Taken::Done:
        return Taken::Scanned;
    case OrderedWorkerPool::Taken::RunHere:
        return Taken::ScanHere;
    case OrderedWorkerPool::Taken::Stopped:
        break;
    }
    return Taken::Stopped;
}

} // namespace sorvane
