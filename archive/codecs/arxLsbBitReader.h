// The bit input of the decoders whose codes come least significant bit first
// (shrink, reduce, implode, the LZW of Zoo, .Z and ARC): a 64-bit buffer over
// a member's packed bytes, read through TMemberIo::Read.
#pragma once

#include "archive/codecs/arxMemberIo.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sorvane {

// Reads a member's packed bytes in blocks of up to `bufferSize` into a byte
// buffer, never asking Read for more than `limit` bytes in all, and takes
// bits from them least significant first. While eight bytes remain in the
// block the bit buffer is refilled a word at a time; near the end of a block
// it takes byte by byte, and reads the next block only when the bits asked
// for need it, so Read (and the cancel flag, tested before each read) is
// reached at the same points as by a byte-at-a-time reader.
class TLsbBitReader {
public:
    // The most bits one call may ask for.
    static constexpr int kMaxBits = 56;

    // Reads through a buffer of its own.
    TLsbBitReader(TMemberIo& io, std::int64_t bufferSize, std::int64_t limit)
        : TLsbBitReader(io, own_, bufferSize, limit) {}
    // Reads through `buffer`, kept by the caller across members and sized here.
    TLsbBitReader(TMemberIo& io, std::vector<std::uint8_t>& buffer, std::int64_t bufferSize,
                  std::int64_t limit);
    TLsbBitReader(const TLsbBitReader&) = delete;
    TLsbBitReader& operator=(const TLsbBitReader&) = delete;

    // True when at least n (0..56) bits are held; false when the input ended
    // first (the bits read stay held).
    [[gnu::always_inline]] bool Need(int n) {
        if (count_ >= n) return true;
        if (pos_ + 8 <= fill_) {
            WordRefill();
            return true;
        }
        return ByteRefill(n);
    }
    // As Need, but past the end of the input zero bytes come in, counted
    // (see BitsPastEnd).
    [[gnu::always_inline]] void NeedPadded(int n) {
        if (!Need(n)) Pad(n);
    }
    // The next n (0..56) held bits, without taking them.
    [[gnu::always_inline]] std::uint32_t Peek(int n) const {
        return static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
    }
    [[gnu::always_inline]] std::uint64_t PeekWide(int n) const {
        return bits_ & ((std::uint64_t{1} << n) - 1);
    }
    // Takes n held bits.
    [[gnu::always_inline]] void Drop(int n) {
        bits_ >>= n;
        count_ -= n;
    }
    // The next n (0..24) bits, or -1 when the input ended before all n came.
    [[gnu::always_inline]] std::int32_t Bits(int n) {
        if (!Need(n)) return -1;
        const std::uint32_t value = Peek(n);
        Drop(n);
        return static_cast<std::int32_t>(value);
    }
    // The next n (0..24) bits, zeros past the end of the input.
    [[gnu::always_inline]] std::uint32_t BitsPadded(int n) {
        NeedPadded(n);
        const std::uint32_t value = Peek(n);
        Drop(n);
        return value;
    }
    // The bits held.
    int Held() const { return count_; }
    // How many bits were taken beyond the end of the input (0 or less while
    // the real bits last).
    std::int64_t BitsPastEnd() const { return padded_ * 8 - count_; }
    // True once the input ended: limit reached, canceled, or a read that
    // brought nothing.
    bool Ended() const { return ended_; }
    // True when a read brought nothing before the limit was reached.
    bool Cut() const { return cut_; }
    bool Canceled() const { return io_.Canceled(); }
    // True when the input ended because the run was canceled before a read.
    bool StoppedByCancel() const { return stoppedByCancel_; }

private:
    [[gnu::always_inline]] void WordRefill() {
        std::uint64_t word;
        std::memcpy(&word, buffer_.data() + pos_, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        // Whole bytes only, so the bits above count_ stay zero.
        const int bytes = (63 - count_) >> 3;
        bits_ |= (word & ((std::uint64_t{1} << (bytes * 8)) - 1)) << count_;
        pos_ += bytes;
        count_ += bytes * 8;
    }
    bool ByteRefill(int n);
    bool ReadBlock();
    void Pad(int n);

    std::vector<std::uint8_t> own_;
    TMemberIo& io_;
    std::vector<std::uint8_t>& buffer_;
    const std::int64_t bufferSize_;
    std::int64_t left_;
    std::int64_t pos_ = 0, fill_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
    std::int64_t padded_ = 0;
    bool ended_ = false;
    bool cut_ = false;
    bool stoppedByCancel_ = false;
};

} // namespace sorvane
