// The .Z decoder: the three header bytes, then the compress-family LZW (see
// arxLzwDecoder.h) with the width and the block mode they give.
#include "archive/codecs/arxUnLzw.h"

#include "archive/codecs/arxLsbBitReader.h"
#include "archive/codecs/arxLzwDecoder.h"

#include <limits>

namespace sorvane {
namespace {

constexpr std::uint8_t kMagic0 = 0x1F;
constexpr std::uint8_t kMagic1 = 0x9D;
constexpr std::uint8_t kBlockMode = 0x80;
constexpr std::uint8_t kReserved = 0x60;
constexpr std::uint8_t kWidthMask = 0x1F;
constexpr int kMinMaxBits = 9;
constexpr int kMaxBits = 16;
constexpr int kHeaderSize = 3;
constexpr std::int64_t kInputSize = 32768;

} // namespace

TZHeaderVerdict CheckZHeader(const std::uint8_t* header3) {
    if (header3[0] != kMagic0 || header3[1] != kMagic1 || (header3[2] & kReserved) != 0)
        return TZHeaderVerdict::BadHeader;
    const int maxBits = header3[2] & kWidthMask;
    if (maxBits < kMinMaxBits || maxBits > kMaxBits) return TZHeaderVerdict::BadWidth;
    return TZHeaderVerdict::Usable;
}

TDecodeResult UncompressZ(TMemberIo& io) {
    // The stream is read until a read brings nothing.
    TLsbBitReader input(io, kInputSize, std::numeric_limits<std::int64_t>::max());
    std::uint8_t header[kHeaderSize];
    for (std::uint8_t& byte : header) {
        const std::int32_t value = input.Bits(8);
        if (value < 0)
            return input.StoppedByCancel() ? TDecodeResult::Canceled : TDecodeResult::Corrupt;
        byte = static_cast<std::uint8_t>(value);
    }
    if (CheckZHeader(header) != TZHeaderVerdict::Usable) return TDecodeResult::Corrupt;
    TLzwFlavour flavour;
    flavour.MaxBits = header[2] & kWidthMask;
    flavour.BlockMode = (header[2] & kBlockMode) != 0;
    TLzwTables tables;
    const TDecodeOutcome outcome =
        DecodeLzw(input, flavour, tables, [&io](const std::uint8_t* data, std::int64_t count) {
            return io.Write(data, count) == count;
        });
    if (outcome.Result == TDecodeResult::Done && input.StoppedByCancel())
        return TDecodeResult::Canceled;
    return outcome.Result;
}

} // namespace sorvane
