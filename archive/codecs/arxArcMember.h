// The byte input, the bounded output and the run-length stage the ARC/PAK
// decoders (packed, squeezed, crunched, squashed) share over a member's
// TMemberIo.
#pragma once

#include "archive/codecs/arxLsbBitReader.h"
#include "archive/codecs/arxLzwDecoder.h"
#include "archive/codecs/arxMemberIo.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sorvane {

// What the ARC decoders need for a member besides their fixed tables: the
// input and output buffers, the crunch stack and the LZW tables of methods 8
// and 9, kept by the reader for the whole run and sized on the first member
// that needs them.
struct TArcBuffers {
    std::vector<std::uint8_t> input, output;
    std::vector<std::uint8_t> stack;
    TLzwTables lzw;
    std::vector<std::array<std::int16_t, 2>> nodes; // the squeeze tree
};

// The block in which the ARC decoders read their packed input.
inline constexpr std::int64_t kArcInputBlock = 32767;

// How the input of a decoder that stopped ended: Canceled, InputEnded when a
// read brought fewer bytes than the packed size promised, else Done.
TDecodeResult ArcInputEnd(const TLsbBitReader& input);

// The packed input of one member: a 32,767-byte buffer refilled through
// TMemberIo::Read, never beyond PackedSize.
class TArcInput {
public:
    static constexpr std::int64_t kBufferSize = kArcInputBlock;

    // Reads through `buffers.input` (sized here once).
    TArcInput(TMemberIo& io, TArcBuffers& buffers);

    // The next byte, or -1 once the packed data are used up (or cut short,
    // or the run canceled).
    int Byte();
    bool Canceled() const;
    // How the input ended for the decoder that stopped: Canceled, InputEnded
    // when a read brought fewer bytes than the packed size promised, else Done.
    TDecodeResult End() const;

private:
    bool Refill();

    TMemberIo& io_;
    std::vector<std::uint8_t>& buffer_;
    std::int64_t fill_ = 0, pos_ = 0;
    std::int64_t packedLeft_;
    bool ended_ = false;
    bool cut_ = false;
};

// The decoded output of one member: a 32,767-byte buffer written through
// TMemberIo::Write. A byte past the declared size is corrupt input: the
// output fails with 25140 (after writing what fits); a failed write fails it
// with 25136. A failed output takes nothing more.
class TArcOutput {
public:
    static constexpr std::int64_t kBufferSize = 32767;

    // Writes through `buffers.output` (sized here once).
    TArcOutput(TMemberIo& io, TArcBuffers& buffers);

    // Fails with 25140 past the declared size, 25136 when a write failed.
    void Put(std::uint8_t byte) {
        if (left_ <= 0) {
            Overflow();
            return;
        }
        buffer_[static_cast<std::size_t>(fill_++)] = byte;
        --left_;
        if (fill_ == kBufferSize) Flush();
    }
    void Put(const std::uint8_t* data, std::int64_t count);
    // Writes the buffered bytes; fails with 25136 when the write failed.
    void Flush();
    std::int64_t Written() const { return declared_ - left_; }
    // Whether a byte past the declared size or a failed write ended it.
    bool Failed() const { return failure_ != 0; }
    // The member's end once the decoder stops: the output's failure (a
    // failed write as WriteFailed, reported by the writer), else the end the
    // input tells, after the buffered bytes are written.
    TDecodeOutcome Finish(const TArcInput& input);
    TDecodeOutcome Finish(const TLsbBitReader& input);

private:
    TDecodeOutcome Failure() const;
    void Overflow();
    void Fail(int msgCode);

    TMemberIo& io_;
    std::vector<std::uint8_t>& buffer_;
    std::int64_t fill_ = 0;
    std::int64_t declared_, left_;
    int failure_ = 0;
};

// Run-length decoding in front of an output: 0x90 is the repeat marker;
// after it a count of 0 stands for 0x90 itself, a count n for n - 1 more
// copies of the last byte; any other byte is written and remembered.
class TArcRunLength {
public:
    explicit TArcRunLength(TArcOutput& output) : output_(output) {}
    void Put(std::uint8_t byte);

private:
    TArcOutput& output_;
    std::uint8_t last_ = 0;
    bool repeat_ = false;
};

// The byte sink of a decoder: straight to the output, or through the
// run-length stage.
class TArcSink {
public:
    TArcSink(TArcOutput& output, bool runLength) : output_(output), rle_(output), rl_(runLength) {}
    void Put(std::uint8_t byte) {
        if (rl_)
            rle_.Put(byte);
        else
            output_.Put(byte);
    }

private:
    TArcOutput& output_;
    TArcRunLength rle_;
    bool rl_;
};

// Method 3: run-length decoding of the packed bytes; ends as TArcInput::End
// tells, or with the failure of the output.
TDecodeOutcome ArcUnpack(TMemberIo& io, TArcBuffers& buffers);

} // namespace sorvane
