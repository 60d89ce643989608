// The ZIP data descriptor.
#include "archive/zip/arxZipDescriptor.h"

#include "archive/arxCrc.h"
#include "archive/arxLittleEndian.h"
#include "archive/zip/arxZipHeader.h"

#include <vector>

namespace sorvane {

std::optional<TZipDescriptor> ReadZipDescriptorAt(TArxByteSource& source, std::int64_t dataPos,
                                                  std::int64_t at) {
    if (at < dataPos) return std::nullopt;
    const auto packed = static_cast<std::uint64_t>(at - dataPos);
    std::uint8_t d[24]{};
    const std::int64_t got = source.ReadAt(at, d, sizeof d);
    TZipDescriptor found;
    found.Packed = at - dataPos;
    // `base`: where the CRC lies (behind the signature or not).
    for (const std::int64_t base : {std::int64_t{4}, std::int64_t{0}}) {
        if (base == 4 && (got < 16 || GetLe32(d) != kZipDescriptorSignature)) continue;
        found.Crc = GetLe32(d + base);
        if (got >= base + 12 && GetLe32(d + base + 4) == packed) {
            found.Unpacked = GetLe32(d + base + 8);
            found.Length = base + 12;
            return found;
        }
        if (got >= base + 20 && GetLe64(d + base + 4) == packed) {
            found.Unpacked = GetLe64(d + base + 12);
            found.Length = base + 20;
            return found;
        }
    }
    return std::nullopt;
}

std::optional<TZipDescriptor> FindZipDescriptor(TArxByteSource& source, std::int64_t dataPos,
                                                bool stored) {
    constexpr std::int64_t kBlock = 1 << 16;
    constexpr std::int64_t kOverlap = 3; // a signature across two blocks
    std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlock));
    std::uint32_t crc = 0xFFFFFFFFu; // of the bytes from dataPos to crcPos
    std::int64_t crcPos = dataPos;
    for (std::int64_t start = dataPos;;) {
        const std::int64_t got = source.ReadAt(start, block.data(), kBlock);
        if (got < 4) return std::nullopt;
        for (std::int64_t i = 0; i + 4 <= got; ++i) {
            if (block[static_cast<std::size_t>(i)] != 'P' ||
                GetLe32(block.data() + i) != kZipDescriptorSignature)
                continue;
            const std::int64_t at = start + i;
            const auto found = ReadZipDescriptorAt(source, dataPos, at);
            if (!found || found->Length < 16) continue;
            if (!stored) return found;
            UpdateCrc32(block.data() + (crcPos - start), static_cast<std::size_t>(at - crcPos),
                        crc);
            crcPos = at;
            if (found->Unpacked == static_cast<std::uint64_t>(found->Packed) && found->Crc == ~crc)
                return found;
        }
        if (got < kBlock) return std::nullopt;
        const std::int64_t next = start + got - kOverlap;
        if (stored) {
            UpdateCrc32(block.data() + (crcPos - start), static_cast<std::size_t>(next - crcPos),
                        crc);
            crcPos = next;
        }
        start = next;
    }
}

} // namespace sorvane
