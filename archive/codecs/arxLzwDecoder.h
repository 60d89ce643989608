// The LZW of the compress family, shared by the .Z decoder and ARC methods 8
// and 9: codes of 9 bits up to a maximum width, least significant bit first,
// in groups of eight codes; when the width grows or the table is cleared the
// rest of the group is skipped, as the encoder pads it.
#pragma once

#include "archive/codecs/arxLsbBitReader.h"
#include "archive/codecs/arxMemberIo.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace sorvane {

// What differs between the users of the code stream.
struct TLzwFlavour {
    int MaxBits = 16;      // the widest code, 9..16
    bool BlockMode = true; // code 256 clears the table; the first free code is then 257, else 256
    // ARC: the code right after a clear is data, even 256 (the string being
    // defined); the table is not emptied by a clear, so strings of before it
    // stay reachable through the entry that code defines; and every string
    // goes to the output as soon as it is decoded, so an output that
    // refuses stops the decoding at that string.
    bool ArcForm = false;
};

// The string table and the buffers of a decoding, kept by a caller that
// decodes many members so they are allocated once.
struct TLzwTables {
    std::vector<std::uint16_t> prefix;
    std::vector<char8_t> suffix;
    std::vector<std::uint32_t> lengths;
    std::vector<char8_t> stack, out;
};

// Takes Count (> 0) decoded bytes; false stops the decoding.
using TLzwOutput = std::function<bool(const std::uint8_t* Buf, std::int64_t Count)>;

// Decodes the codes that follow in `input` (its header, if any, already read)
// until the input ends: Done. Corrupt with 25140 for a first code that is no
// byte or a code beyond the next free one, with 25305 for a string longer
// than the table (a chain that loops), after what was decoded before went to
// the output; WriteFailed when the output refused.
TDecodeOutcome DecodeLzw(TLsbBitReader& input, const TLzwFlavour& flavour, TLzwTables& tables,
                         const TLzwOutput& output);

} // namespace sorvane
