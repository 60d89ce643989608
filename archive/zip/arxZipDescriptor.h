// The data descriptor behind a ZIP member whose sizes follow its data
// (general-purpose flag bit 3): an optional "PK" 7 8 signature, the CRC-32,
// then the packed and unpacked sizes, 4 bytes each, or 8 in a ZIP64 archive.
#pragma once

#include "archive/arxByteSource.h"

#include <cstdint>
#include <optional>

namespace sorvane {

struct TZipDescriptor {
    std::int64_t Packed = 0; // the data's length: from the data's start to the descriptor
    std::uint64_t Unpacked = 0;
    std::uint32_t Crc = 0;
    std::int64_t Length = 0; // the descriptor's own bytes
};

// The descriptor at `at` behind data that began at `dataPos`, when its packed
// size is the distance between the two: the signed form first, then the
// unsigned one; 4-byte sizes first, then 8-byte ones.
std::optional<TZipDescriptor> ReadZipDescriptorAt(TArxByteSource& source, std::int64_t dataPos,
                                                  std::int64_t at);

// The descriptor behind data of unknown length that begins at `dataPos`: the
// first "PK" 7 8 signature whose packed size is its distance from there;
// with `stored` (data kept as it is), also its unpacked size, and its CRC-32
// must be that of the bytes before it. None when the source ends first.
std::optional<TZipDescriptor> FindZipDescriptor(TArxByteSource& source, std::int64_t dataPos,
                                                bool stored);

} // namespace sorvane
