// ARC methods 8 and 9: the compress-family LZW (see arxLzwDecoder.h) in its
// ARC form. Codes start 9 bits wide, in groups of eight; code 256 clears the
// table, and the code after it is data even when it is 256; method 8 starts
// with a byte that gives its widest code (always 12) and passes its output
// through the run-length stage.
#include "archive/codecs/arxUnsquash.h"

#include "archive/arxMessages.h"
#include "archive/codecs/arxLsbBitReader.h"
#include "archive/codecs/arxLzwDecoder.h"

namespace sorvane {

namespace {
constexpr int kMethod8Bits = 12;
constexpr int kMethod9Bits = 13;
} // namespace

TDecodeOutcome Unsquash(TMemberIo& io, std::uint8_t method, TArcBuffers& buffers) {
    TLsbBitReader input(io, buffers.input, kArcInputBlock, io.PackedSize);
    TArcOutput output(io, buffers);
    const bool method8 = method == 8;
    if (method8) {
        const std::int32_t width = input.Bits(8);
        if (width < 0) return ArcInputEnd(input);
        if (width != kMethod8Bits) return {TDecodeResult::Corrupt, kMsgIncorrectBits};
    }
    TArcSink sink(output, method8);
    TLzwFlavour flavour;
    flavour.MaxBits = method8 ? kMethod8Bits : kMethod9Bits;
    flavour.BlockMode = true;
    flavour.ArcForm = true;
    const TDecodeOutcome outcome =
        DecodeLzw(input, flavour, buffers.lzw, [&](const std::uint8_t* data, std::int64_t count) {
            for (std::int64_t i = 0; i < count; ++i)
                sink.Put(data[i]);
            return !output.Failed();
        });
    // Damage ends the member at once, the output buffer unwritten.
    if (outcome.Result == TDecodeResult::Corrupt) return outcome;
    return output.Finish(input);
}

} // namespace sorvane
