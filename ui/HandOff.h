// THandOff: how often a long loop that a window drives hands control to the
// event loop and repaints its progress: at most once an interval (50 ms),
// decided by one reading of a clock, so the loop may ask at every item.
#pragma once

#include <cstdint>
#include <functional>

namespace sorvane {

// Milliseconds of a clock that never goes back.
using THandOffClock = std::function<std::uint64_t()>;

// The clock every hand-off reads; an empty one gives back the monotonic
// clock. Tests pass their own.
void SetHandOffClock(THandOffClock clock);

class THandOff {
public:
    static constexpr std::uint64_t kIntervalMs = 50;

    // The first question is due: the start of a run is shown, and input
    // already waiting handled, at once.
    THandOff() = default;

    // True at the first question, then when at least the interval has passed
    // since the last true answer; the next interval then starts.
    bool Due();
    // When Due(), shows what was posted (the repaints of changed controls),
    // handles waiting input (the stop button, Escape) and timers; true when it did.
    bool Run();
    // The next question is due again, as at the start.
    void Start() { started_ = false; }
    // The next interval starts now.
    void Restart();

private:
    bool started_ = false;
    std::uint64_t last_ = 0;
};

} // namespace sorvane
