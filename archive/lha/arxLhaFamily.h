// The LHA and LZH family as the table of archive families knows it.
#pragma once

#include "archive/arxFamilies.h"

#include <cstdint>

namespace sorvane {

extern const TArxFamily kLhaFamily;

// Whether the five bytes at `bytes` are an LHA method mark ("-lh?-", "-lz?-"
// does not count), which stands two bytes into a member header.
inline bool IsLhaMethodAt(const std::uint8_t* bytes) {
    return bytes[0] == '-' && bytes[1] == 'l' && bytes[2] == 'h' && bytes[4] == '-';
}

} // namespace sorvane
