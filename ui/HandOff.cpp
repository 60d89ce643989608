// The throttled hand-off of the windows' long loops to the event loop.
#include "ui/HandOff.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <utility>

namespace sorvane {
namespace {

THandOffClock& ClockOverride() {
    static THandOffClock clock;
    return clock;
}

std::uint64_t Now() {
    const THandOffClock& clock = ClockOverride();
    return clock ? clock() : MonotonicMilliseconds();
}

} // namespace

void SetHandOffClock(THandOffClock clock) {
    ClockOverride() = std::move(clock);
}

bool THandOff::Due() {
    const std::uint64_t now = Now();
    if (started_ && now - last_ < kIntervalMs) return false;
    started_ = true;
    last_ = now;
    return true;
}

bool THandOff::Run() {
    if (!Due()) return false;
    QCoreApplication::processEvents();
    return true;
}

void THandOff::Restart() {
    started_ = true;
    last_ = Now();
}

} // namespace sorvane
