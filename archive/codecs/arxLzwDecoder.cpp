// The compress-family LZW decoder. Strings are unwound from their end: into
// the output buffer directly when the table's lengths say the string fits
// there, else through a stack, and then copied to the output in pieces, so a
// string of any length fits.
#include "archive/codecs/arxLzwDecoder.h"

#include "archive/arxMessages.h"

#include <algorithm>
#include <cstring>

namespace sorvane {
namespace {

constexpr int kInitBits = 9;
constexpr std::int32_t kClear = 256;
constexpr int kCodesInGroup = 8;
constexpr std::int64_t kOutputSize = 16384;

// What one code leaves the decoder to do: take the next code, or stop with
// the result in hand.
enum class TCodeStep : std::uint8_t { Next, Stop };

// The bytes of the string table and the output: char8_t, which unlike
// unsigned char aliases nothing, so the decoder's state stays in registers
// across the byte stores of the unwinding loops.
using TByte = char8_t;

class TLzwRun {
public:
    TLzwRun(TLsbBitReader& input, const TLzwFlavour& flavour, TLzwTables& tables,
            const TLzwOutput& output);
    TDecodeOutcome Run();

private:
    void StartWidth();
    void GrowWidth();
    void SkipGroup();
    bool Flush();
    bool Put(const TByte* data, std::int64_t count);
    TCodeStep Decode(std::int32_t code);
    TCodeStep FirstCode(std::int32_t code);
    TCodeStep Clear();
    TCodeStep UnwindIntoOutput(std::int32_t code, bool kwkwk, std::int64_t length);
    TCodeStep UnwindThroughStack(std::int32_t code, bool kwkwk);
    void AddEntry();
    TCodeStep Stop(TDecodeOutcome result) {
        result_ = result;
        return TCodeStep::Stop;
    }
    // Damage: what was decoded before goes to the output first.
    TCodeStep Damaged(int msgCode) {
        return Stop(Flush() ? TDecodeOutcome{TDecodeResult::Corrupt, msgCode}
                            : TDecodeOutcome{TDecodeResult::WriteFailed});
    }

    TLsbBitReader& in_;
    const TLzwOutput& output_;
    const bool blockMode_;
    const bool arcForm_;
    const int maxBits_;
    const std::int32_t maxMaxCode_;

    int nBits_ = kInitBits;
    std::int32_t maxCode_ = 0;
    std::uint32_t bitMask_ = 0;
    int groupCodes_ = 0; // codes read in the current group of eight
    std::int32_t freeEnt_ = 0;
    std::int32_t oldCode_ = -1;
    std::int32_t finChar_ = 0;
    bool afterClear_ = false;

    std::uint16_t* const prefix_;
    TByte* const suffix_;
    // The length of each entry's string (not kept in the ARC form, whose
    // table keeps strings of before a clear): a string that fits the output
    // buffer is written there directly, from its end.
    std::uint32_t* const lengths_;
    TByte* const stack_;
    const std::size_t stackSize_;
    TByte* const out_;
    std::int64_t outpos_ = 0;
    TDecodeOutcome result_;
};

// The tables at the size of the flavour's widest code.
TLzwTables& Prepared(TLzwTables& tables, const TLzwFlavour& flavour) {
    const std::size_t size = std::size_t{1} << flavour.MaxBits;
    tables.prefix.assign(size, 0);
    tables.suffix.assign(size, 0);
    for (std::size_t c = 0; c < 256; ++c)
        tables.suffix[c] = static_cast<TByte>(c);
    if (!flavour.ArcForm) tables.lengths.assign(size, 1);
    if (tables.stack.size() != size + 1) tables.stack.resize(size + 1);
    if (tables.out.size() != static_cast<std::size_t>(kOutputSize))
        tables.out.resize(static_cast<std::size_t>(kOutputSize));
    return tables;
}

TLzwRun::TLzwRun(TLsbBitReader& input, const TLzwFlavour& flavour, TLzwTables& tables,
                 const TLzwOutput& output)
    : in_(input), output_(output), blockMode_(flavour.BlockMode), arcForm_(flavour.ArcForm),
      maxBits_(flavour.MaxBits), maxMaxCode_(std::int32_t{1} << flavour.MaxBits),
      freeEnt_(flavour.BlockMode ? kClear + 1 : kClear),
      prefix_(Prepared(tables, flavour).prefix.data()), suffix_(tables.suffix.data()),
      lengths_(tables.lengths.data()), stack_(tables.stack.data()), stackSize_(tables.stack.size()),
      out_(tables.out.data()) {
    StartWidth();
}

[[gnu::always_inline]] inline void TLzwRun::StartWidth() {
    nBits_ = kInitBits;
    maxCode_ = (std::int32_t{1} << nBits_) - 1;
    bitMask_ = (1u << nBits_) - 1;
}

[[gnu::always_inline]] inline void TLzwRun::GrowWidth() {
    ++nBits_;
    maxCode_ = nBits_ == maxBits_ ? maxMaxCode_ : (std::int32_t{1} << nBits_) - 1;
    bitMask_ = (1u << nBits_) - 1;
}

// Skips the codes left in the current group (at most seven, at the width
// they were written in); past the end of the input the input just ends.
void TLzwRun::SkipGroup() {
    int bits = groupCodes_ == 0 ? 0 : (kCodesInGroup - groupCodes_) * nBits_;
    groupCodes_ = 0;
    while (bits > 0) {
        const int step = std::min(bits, TLsbBitReader::kMaxBits);
        if (!in_.Need(step)) {
            in_.Drop(in_.Held());
            return;
        }
        in_.Drop(step);
        bits -= step;
    }
}

[[gnu::always_inline]] inline bool TLzwRun::Flush() {
    if (outpos_ == 0) return true;
    const bool ok = output_(reinterpret_cast<const std::uint8_t*>(out_), outpos_);
    outpos_ = 0;
    return ok;
}

// Copies `count` bytes through the output buffer, writing it when full.
[[gnu::always_inline]] inline bool TLzwRun::Put(const TByte* data, std::int64_t count) {
    while (count > 0) {
        const std::int64_t n = std::min(count, kOutputSize - outpos_);
        std::memcpy(out_ + outpos_, data, static_cast<std::size_t>(n));
        outpos_ += n;
        data += n;
        count -= n;
        if (outpos_ == kOutputSize && !Flush()) return false;
    }
    return true;
}

[[gnu::always_inline]] inline TCodeStep TLzwRun::FirstCode(std::int32_t code) {
    if (code >= 256) return Damaged(kMsgCorruptInput);
    oldCode_ = finChar_ = code;
    const auto byte = static_cast<TByte>(code);
    if (!Put(&byte, 1)) return Stop(TDecodeResult::WriteFailed);
    return TCodeStep::Next;
}

// Code 256: the table starts again from its single bytes, the width from 9
// bits, the codes from a new group.
TCodeStep TLzwRun::Clear() {
    if (!arcForm_) std::fill(prefix_, prefix_ + maxMaxCode_, std::uint16_t{0});
    freeEnt_ = kClear;
    SkipGroup();
    StartWidth();
    afterClear_ = true;
    return TCodeStep::Next;
}

// Room for the whole string: unwound straight into the output.
[[gnu::always_inline]] inline TCodeStep TLzwRun::UnwindIntoOutput(std::int32_t code, bool kwkwk,
                                                                  std::int64_t length) {
    const std::uint16_t* const prefix = prefix_;
    const TByte* const suffix = suffix_;
    TByte* const start = out_ + outpos_;
    TByte* p = start + length;
    if (kwkwk) {
        *--p = static_cast<TByte>(finChar_);
        code = oldCode_;
    }
    while (code >= 256) {
        if (p == start) return Damaged(kMsgCorruptInput);
        *--p = suffix[static_cast<std::size_t>(code)];
        code = prefix[static_cast<std::size_t>(code)];
    }
    if (p != start + 1) return Damaged(kMsgCorruptInput);
    finChar_ = code;
    *--p = static_cast<TByte>(code);
    outpos_ += length;
    if (outpos_ == kOutputSize && !Flush()) return Stop(TDecodeResult::WriteFailed);
    return TCodeStep::Next;
}

// A string longer than the room left (or of unknown length): unwound
// through the stack, then put out in pieces.
[[gnu::always_inline]] inline TCodeStep TLzwRun::UnwindThroughStack(std::int32_t code, bool kwkwk) {
    std::size_t sp = stackSize_;
    if (kwkwk) {
        stack_[--sp] = static_cast<TByte>(finChar_);
        code = oldCode_;
    }
    // A chain that loops (possible only in the ARC form) fills the stack.
    while (code >= 256) {
        if (sp <= 1) return Damaged(kMsgStackOverflow);
        stack_[--sp] = suffix_[static_cast<std::size_t>(code)];
        code = prefix_[static_cast<std::size_t>(code)];
    }
    finChar_ = suffix_[static_cast<std::size_t>(code)];
    stack_[--sp] = static_cast<TByte>(finChar_);
    if (!Put(stack_ + sp, static_cast<std::int64_t>(stackSize_ - sp)))
        return Stop(TDecodeResult::WriteFailed);
    return TCodeStep::Next;
}

// The previous string plus the first byte of this one, while the table has room.
[[gnu::always_inline]] inline void TLzwRun::AddEntry() {
    if (freeEnt_ >= maxMaxCode_) return;
    const auto entry = static_cast<std::size_t>(freeEnt_);
    prefix_[entry] = static_cast<std::uint16_t>(oldCode_);
    suffix_[entry] = static_cast<TByte>(finChar_);
    if (!arcForm_) lengths_[entry] = lengths_[static_cast<std::size_t>(oldCode_)] + 1;
    ++freeEnt_;
}

[[gnu::always_inline]] inline TCodeStep TLzwRun::Decode(std::int32_t code) {
    if (oldCode_ == -1) return FirstCode(code);
    const bool dataAfterClear = arcForm_ && afterClear_;
    afterClear_ = false;
    if (code == kClear && blockMode_ && !dataAfterClear) return Clear();
    if (code > freeEnt_) return Damaged(kMsgCorruptInput);
    const bool kwkwk = code == freeEnt_;
    TCodeStep step;
    if (arcForm_) {
        step = UnwindThroughStack(code, kwkwk);
    } else {
        const std::int64_t length =
            kwkwk ? std::int64_t{lengths_[static_cast<std::size_t>(oldCode_)]} + 1
                  : lengths_[static_cast<std::size_t>(code)];
        step = outpos_ + length <= kOutputSize ? UnwindIntoOutput(code, kwkwk, length)
                                               : UnwindThroughStack(code, kwkwk);
    }
    if (step != TCodeStep::Next) return step;
    AddEntry();
    oldCode_ = code;
    return TCodeStep::Next;
}

TDecodeOutcome TLzwRun::Run() {
    for (;;) {
        if (freeEnt_ > maxCode_) {
            SkipGroup();
            GrowWidth();
        }
        if (!in_.Need(nBits_)) break;
        const auto code = static_cast<std::int32_t>(in_.Peek(nBits_) & bitMask_);
        in_.Drop(nBits_);
        groupCodes_ = (groupCodes_ + 1) & (kCodesInGroup - 1);
        if (Decode(code) == TCodeStep::Stop) return result_;
        // In the ARC form each string reaches the output at once.
        if (arcForm_ && !Flush()) return TDecodeResult::WriteFailed;
    }
    return Flush() ? TDecodeResult::Done : TDecodeResult::WriteFailed;
}

} // namespace

TDecodeOutcome DecodeLzw(TLsbBitReader& input, const TLzwFlavour& flavour, TLzwTables& tables,
                         const TLzwOutput& output) {
    return TLzwRun(input, flavour, tables, output).Run();
}

} // namespace sorvane
