// The local zone's offset and daylight flag at a moment, read with localtime_r
// (the system's zone data, TZ included).
#include "platform/TimeZone.h"

#include <ctime>

namespace sorvane {

std::optional<long> UtcOffsetAt(std::int64_t unixSeconds) {
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return std::nullopt;
    return local.tm_gmtoff;
}

bool IsDaylightAt(std::int64_t unixSeconds) {
    const auto t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    return localtime_r(&t, &local) != nullptr && local.tm_isdst > 0;
}

} // namespace sorvane
