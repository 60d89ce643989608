// The ARC family: the ARC and PAK kinds, their probes, walks and reader.
#include "archive/arc/arxArcFamily.h"

#include "archive/arc/arxDirArc.h"
#include "archive/arc/arxUnArc.h"

namespace sorvane {

namespace {

constexpr TArxKind kArcKinds[] = {
    {atArc, &MakeWalk<TArcWalk>, 0},
    {atArcExe, &MakeWalk<TArcWalk>, 0},
    {atPak, &MakeWalk<TPakWalk>, 0},
    {atPakExe, &MakeWalk<TPakWalk>, 0},
};
constexpr TArxReaderFactory kArcReaders[] = {&MakeReader<TUnArc>};

// Every ARC header starts with this mark; the method byte behind it tells
// ARC's methods from PAK's.
constexpr std::uint8_t kArcMark = 0x1A;
// The head of an ARC self-extractor, whose archive starts at kArcSfxStart.
constexpr std::string_view kArcSfxSignature{"\xB7\xDF\x54\x57", 4};
constexpr std::int64_t kArcSfxStart = 7716;

TArcType ProbeArcSignature(TArxDetectSpot& spot) {
    const std::uint8_t* b = spot.Bytes;
    if (spot.Starts(kArcSfxSignature)) {
        if (spot.AtStart) return atArc;
        spot.SetStartOffset(kArcSfxStart);
        return atArcExe;
    }
    if (b[0] == kArcMark) {
        if (b[1] == 0x02 || b[1] == 0x1E) return spot.Pick(atArc, atUnsupported);
        if (b[1] == 0x08 || b[1] == 0x09) return spot.Pick(atArc, atArcExe);
        if (b[1] == 0x0A || b[1] == 0x0B) return spot.Pick(atPak, atPakExe);
        return atNA;
    }
    if (b[0] == 0xB7 && (b[1] == 0x92 || b[1] == 0xDF)) {
        spot.SetStartOffset(kArcSfxStart);
        return atArcExe;
    }
    return atNA;
}

} // namespace

constinit const TArxFamily kArcFamily{
    .Folder = "arc", .Kinds = kArcKinds, .Readers = kArcReaders, .Signature = &ProbeArcSignature};

} // namespace sorvane
