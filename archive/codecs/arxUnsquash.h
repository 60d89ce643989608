// ARC method 8 (crunched, dynamic LZW up to 12 bits, then run-length
// decoding) and method 9 (squashed, dynamic LZW up to 13 bits).
#pragma once

#include "archive/codecs/arxArcMember.h"

namespace sorvane {

// Decodes one member of method 8 or 9 through its I/O; stops at the end of
// the packed data, and ends as ArcInputEnd tells. Damage ends it Corrupt
// with 25134 (a method-8 code width byte other than 12), 25140 (a code beyond
// the next free one, or a first code that is no byte) or 25305 (a string
// longer than the table: a chain of entries that loops), or as the
// TArcOutput fails.
TDecodeOutcome Unsquash(TMemberIo& io, std::uint8_t method, TArcBuffers& buffers);

} // namespace sorvane
