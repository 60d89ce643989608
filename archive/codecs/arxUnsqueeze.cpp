// ARC squeeze: a 16-bit node count (0..256), then two 16-bit children per
// node. A child of 0 or more is another node; a negative child v is a leaf
// for the byte -(v + 1), and -257 is the end code. Bits are taken least
// significant first; with no nodes the root is the end code.
#include "archive/codecs/arxUnsqueeze.h"

#include "archive/arxMessages.h"
#include "archive/codecs/arxLsbBitReader.h"

#include <array>
#include <vector>

namespace sorvane {

namespace {

constexpr int kMaxNodes = 256;
constexpr int kEndCode = 256;

} // namespace

TDecodeOutcome Unsqueeze(TMemberIo& io, TArcBuffers& buffers) {
    TLsbBitReader input(io, buffers.input, kArcInputBlock, io.PackedSize);
    TArcOutput output(io, buffers);
    TArcSink sink(output, true);

    // 16-bit little-endian words: 16 bits, least significant first.
    const int count = input.Bits(16);
    if (count < 0) return ArcInputEnd(input);
    if (count > kMaxNodes) return {TDecodeResult::Corrupt, kMsgInvalidDecodeTree};
    std::vector<std::array<std::int16_t, 2>>& nodes = buffers.nodes;
    nodes.resize(static_cast<std::size_t>(count));
    for (auto& node : nodes) {
        for (std::int16_t& child : node) {
            const int word = input.Bits(16);
            if (word < 0) return ArcInputEnd(input);
            child = static_cast<std::int16_t>(word);
            // Every child is a node of the tree or a leaf of byte or end code.
            if (child >= count || child < -(kEndCode + 1))
                return {TDecodeResult::Corrupt, kMsgInvalidDecodeTree};
        }
    }
    if (count == 0) return ArcInputEnd(input); // the root is the end code

    while (!output.Failed()) {
        int node = 0;
        do {
            const std::int32_t bit = input.Bits(1);
            if (bit < 0) return output.Finish(input);
            node = nodes[static_cast<std::size_t>(node)][static_cast<std::size_t>(bit)];
        } while (node >= 0);
        const int value = -(node + 1);
        if (value == kEndCode) break;
        sink.Put(static_cast<std::uint8_t>(value));
    }
    return output.Finish(input);
}

} // namespace sorvane
