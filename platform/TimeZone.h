// The local time zone: the offset the system's zone data gives for a moment
// (the rule in force on that date, past rule changes included), and the
// yearly rule in the form archive code describes one (a bias in minutes and
// the daylight and standard change-overs), for conversions under a given rule.
#pragma once

#include <cstdint>
#include <optional>

namespace sorvane {

// A yearly change-over. With year 0 it is a weekday rule: the `day`-th (1-4,
// 5 = last) `dayOfWeek` (0 = Sunday) of `month`; otherwise an absolute date.
// month 0 means "no change-over".
struct TimeZoneTransition {
    int year = 0;
    int month = 0;
    int dayOfWeek = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};

struct TimeZoneInfo {
    int bias = 0;                    // minutes, UTC = local standard time + bias
    int standardBias = 0;            // added to bias during standard time
    int daylightBias = 0;            // added to bias during daylight time
    TimeZoneTransition standardDate; // local daylight time at which standard time starts
    TimeZoneTransition daylightDate; // local standard time at which daylight time starts
};

// The local zone's offset from UTC at moment `unixSeconds`, in seconds east
// of UTC (local = UTC + offset), from the system's zone data; nothing when the
// system cannot convert that moment.
std::optional<long> UtcOffsetAt(std::int64_t unixSeconds);

// Whether daylight time is in force in the local zone at moment `unixSeconds`.
bool IsDaylightAt(std::int64_t unixSeconds);

} // namespace sorvane
