// The shared least-significant-bit-first reader at its edges: widths of 0, 1
// and 24 to 56 bits across word refills and block ends, the end of the input
// in the middle of a read, the packed-size limit, a cut input and the zero
// padding past the end.
#include "archive/codecs/arxLsbBitReader.h"
#include "tests/archive/codecs/CodecTestSupport.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace sorvane {
namespace {

using test::Bytes;

// A member's I/O over `data`, at most `step` bytes a read; records how far
// into the data a read asked, so a test can check the limit.
struct Source {
    Bytes data;
    std::size_t step;
    std::size_t pos = 0;
    std::size_t askedTo = 0;
    int reads = 0;
    std::uint8_t cancel = 0;
    TMemberIo io;

    Source(Bytes bytes, std::size_t readStep) : data(std::move(bytes)), step(readStep) {
        io.PackedSize = static_cast<std::int64_t>(data.size());
        io.Cancel = &cancel;
        io.Read = [this](std::uint8_t* buf, std::int64_t count) -> std::int64_t {
            ++reads;
            askedTo = std::max(askedTo, pos + static_cast<std::size_t>(count));
            const std::size_t n =
                std::min({static_cast<std::size_t>(count), step, data.size() - pos});
            std::memcpy(buf, data.data() + pos, n);
            pos += n;
            return static_cast<std::int64_t>(n);
        };
    }
};

// Bit `i` of `data`, least significant first.
std::uint64_t BitAt(const Bytes& data, std::size_t i) {
    return (data[i / 8] >> (i % 8)) & 1u;
}

std::uint64_t Reference(const Bytes& data, std::size_t at, int n) {
    std::uint64_t value = 0;
    for (int b = 0; b < n; ++b)
        value |= BitAt(data, at + static_cast<std::size_t>(b)) << b;
    return value;
}

// Reads a cycle of widths through every block size and read size: each
// value matches the bits taken one at a time, and the read that asks past
// the end fails with the bits before it still held.
TEST(LsbBitReader, WidthsAcrossRefillsAndBlocks) {
    const Bytes data = test::RandomInput(301);
    const int widths[] = {0, 1, 24, 7, 56, 3, 25, 0, 13, 1, 31, 9, 56, 2};
    const std::int64_t blocks[] = {1, 3, 7, 8, 9, 64, 32768};
    const std::size_t steps[] = {1, 5, 1u << 20};
    for (const std::int64_t block : blocks) {
        for (const std::size_t step : steps) {
            SCOPED_TRACE("block " + std::to_string(block) + " step " + std::to_string(step));
            Source source(data, step);
            TLsbBitReader reader(source.io, block, source.io.PackedSize);
            std::size_t at = 0;
            for (int k = 0;; ++k) {
                const int n = widths[k % std::size(widths)];
                if (at + static_cast<std::size_t>(n) > data.size() * 8) {
                    EXPECT_FALSE(reader.Need(n));
                    EXPECT_EQ(static_cast<std::size_t>(reader.Held()), data.size() * 8 - at);
                    EXPECT_TRUE(reader.Ended());
                    EXPECT_FALSE(reader.Cut());
                    EXPECT_EQ(reader.PeekWide(reader.Held()), Reference(data, at, reader.Held()));
                    break;
                }
                ASSERT_TRUE(reader.Need(n));
                ASSERT_EQ(reader.PeekWide(n), Reference(data, at, n)) << "at bit " << at;
                reader.Drop(n);
                at += static_cast<std::size_t>(n);
            }
            EXPECT_LE(source.askedTo, data.size());
        }
    }
}

// Reads never ask for more than the limit, and a source that brings
// nothing before the limit is a cut input.
TEST(LsbBitReader, LimitAndCutInput) {
    const Bytes data = test::RandomInput(20);
    {
        Source source(data, 1u << 20);
        TLsbBitReader reader(source.io, 8, 11);
        EXPECT_EQ(reader.Bits(24), static_cast<std::int32_t>(Reference(data, 0, 24)));
        EXPECT_EQ(reader.Bits(24), static_cast<std::int32_t>(Reference(data, 24, 24)));
        EXPECT_EQ(reader.Bits(24), static_cast<std::int32_t>(Reference(data, 48, 24)));
        EXPECT_EQ(reader.Bits(24), -1); // 16 bits of the 11 bytes are left
        EXPECT_EQ(reader.Bits(16), static_cast<std::int32_t>(Reference(data, 72, 16)));
        EXPECT_LE(source.askedTo, 11u);
        EXPECT_FALSE(reader.Cut());
    }
    {
        Source source(data, 1u << 20);
        TLsbBitReader reader(source.io, 8, 25); // promises 5 bytes the source lacks
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(reader.Bits(8), data[static_cast<std::size_t>(i)]);
        EXPECT_EQ(reader.Bits(1), -1);
        EXPECT_TRUE(reader.Cut());
        EXPECT_EQ(reader.Bits(1), -1);
        EXPECT_EQ(source.reads, 4); // no read after the one that brought nothing
    }
}

// A canceled run reads nothing more: the input ends at the next read.
TEST(LsbBitReader, CancelStopsAtTheNextRead) {
    Source source(test::RandomInput(16), 1u << 20);
    TLsbBitReader reader(source.io, 8, 16);
    EXPECT_GE(reader.Bits(8), 0);
    source.cancel = 1;
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(reader.Bits(8), source.data[static_cast<std::size_t>(i)]);
    EXPECT_EQ(reader.Bits(8), -1);
    EXPECT_TRUE(reader.StoppedByCancel());
    EXPECT_FALSE(reader.Cut());
    EXPECT_EQ(source.reads, 1);
}

// Past the end zero bits come in, and the count of bits taken beyond the end
// grows by what is taken, not by what is held.
TEST(LsbBitReader, PaddingPastTheEnd) {
    const Bytes data{0xFF, 0x81};
    Source source(data, 1u << 20);
    TLsbBitReader reader(source.io, 32768, 2);
    EXPECT_EQ(reader.BitsPadded(12), 0x1FFu);
    EXPECT_LE(reader.BitsPastEnd(), 0);
    EXPECT_EQ(reader.BitsPadded(8), 0x08u); // four real bits, four of padding
    EXPECT_EQ(reader.BitsPastEnd(), 4);
    EXPECT_EQ(reader.BitsPadded(24), 0u);
    EXPECT_EQ(reader.BitsPastEnd(), 28);
}

} // namespace
} // namespace sorvane
