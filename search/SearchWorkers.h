// Worker threads for the scan of a large search: they scan the chunks of the
// walk (ranges of catalogue lines) ahead, in chunk order, while the walk on the
// calling thread takes the results one by one in the same order and does
// everything the user sees itself. The ordered worker pool does the work; this
// is its use for a search.
#pragma once

#include "platform/OrderedWorkerPool.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace sorvane {

class SearchWorkers {
public:
    // Scans chunk `chunk` on worker `worker` (0 to threads - 1; a worker's
    // scans run one after another) into storage of the caller's, and returns
    // the hits it recorded. It ends early when `cancelled` becomes true.
    using ScanChunk = std::function<std::uint64_t(unsigned worker, std::size_t chunk,
                                                  const std::atomic<bool>& cancelled)>;

    // Starts up to `threads` workers over `chunks` chunks. No chunk is started
    // once the chunks already scanned hold more than `hitLimit` hits (the walk
    // ends before the next one), nor more than `ahead` chunks past the one the
    // walk takes next. When no thread can be had, the walk scans every chunk itself.
    SearchWorkers(std::size_t chunks, unsigned threads, std::size_t ahead, std::uint64_t hitLimit,
                  ScanChunk scan);
    // Stops the workers within a few milliseconds (their scans see `cancelled`)
    // and waits for them.
    ~SearchWorkers() = default;
    SearchWorkers(const SearchWorkers&) = delete;
    SearchWorkers& operator=(const SearchWorkers&) = delete;

    enum class Taken {
        Scanned,  // a worker scanned the chunk: its results are ready
        ScanHere, // no worker has started it: the walk scans it itself
        Stopped,  // `waiting` asked to stop while the chunk was being scanned
    };
    // Takes chunk i, in increasing order, each once. While a worker is still
    // scanning it, `waiting` runs about every `waitStep`; true from it stops the
    // wait. A chunk whose scan raised an exception raises it here.
    Taken Take(std::size_t i, const std::function<bool()>& waiting,
               std::chrono::milliseconds waitStep);
    // The walk is done with chunk i and what it scanned: the workers may go further ahead.
    void Release(std::size_t i) { pool_.Release(i); }

    unsigned Threads() const { return pool_.Threads(); }

    // The number of workers for `chunks` chunks on this machine: one per core, at most 8.
    static unsigned DefaultThreads(std::size_t chunks);

private:
    OrderedWorkerPool pool_;
};

} // namespace sorvane
