// The ARJ family: its kinds, probes, walk and reader.
#include "archive/arj/arxArjFamily.h"

#include "archive/arj/arxDirArj.h"
#include "archive/arj/arxUnArj.h"
#include "archive/arxLittleEndian.h"

namespace sorvane {

namespace {

// A volume whose extension has no digits is the first, numbered 1.
constexpr TArxVolumeNaming kArjVolumes{'a', "Arj", 1};
constexpr TArxKind kArjKinds[] = {
    {atArj, &MakeWalk<TArjWalk>, 0, kArjVolumes},
    {atArjExe, &MakeWalk<TArjWalk>, 0, kArjVolumes},
};
constexpr TArxReaderFactory kArjReaders[] = {&MakeReader<TUnARJ>};

// The two bytes that open every ARJ header, and the bytes of a header before
// its basic header size counts.
constexpr std::uint8_t kArjHeaderId[2] = {0x60, 0xEA};
constexpr std::int64_t kArjHeaderOverhead = 10;

bool IsArjHeaderId(const std::uint8_t* b) {
    return b[0] == kArjHeaderId[0] && b[1] == kArjHeaderId[1];
}

TArcType ProbeArjSignature(TArxDetectSpot& spot) {
    return IsArjHeaderId(spot.Bytes) ? spot.Pick(atArj, atArjExe) : atNA;
}

// A header id that the scan takes for ARJ's only when the next header's id
// follows it where its size says.
TArcType ScanArj(TArxDetectSpot& spot, bool&) {
    const std::uint8_t* b = spot.Bytes;
    if (!IsArjHeaderId(b) || spot.Left < 4) return atNA;
    const std::int64_t next = GetLe16(b + 2) + kArjHeaderOverhead;
    if (next + 2 > spot.Left || !IsArjHeaderId(b + next)) return atNA;
    spot.SetStartOffset(spot.Position);
    return spot.Position == 0 ? atArj : atArjExe;
}

} // namespace

constinit const TArxFamily kArjFamily{.Folder = "arj",
                                      .Kinds = kArjKinds,
                                      .Readers = kArjReaders,
                                      .Signature = &ProbeArjSignature,
                                      .Scan = {"\x60", &ScanArj}};

} // namespace sorvane
