// The cabinet family: its kinds, probes, walk and reader.
#include "archive/cab/arxCabFamily.h"

#include "archive/arxLittleEndian.h"
#include "archive/cab/arxCabHeader.h"
#include "archive/cab/arxDirCab.h"
#include "archive/cab/arxUnCab.h"

namespace sorvane {

namespace {

constexpr TArxKind kCabKinds[] = {
    {atCab, &MakeWalk<TCabWalk>, 0},
    {atCabExe, &MakeWalk<TCabWalk>, 0},
};
constexpr TArxReaderFactory kCabReaders[] = {&MakeReader<TUnCab>};

TArcType ProbeCabSignature(TArxDetectSpot& spot) {
    return spot.Starts(kCabSignature) ? spot.Pick(atCab, atCabExe) : atNA;
}

// A signature followed by four zero bytes. One found by a scan from the start
// of the file is passed over with the rest of its block.
TArcType ScanCab(TArxDetectSpot& spot, bool& dropBlock) {
    if (spot.Left < 8 || !spot.Starts(kCabSignature) || GetLe32(spot.Bytes + 4) != 0) return atNA;
    if (spot.From == 0) {
        dropBlock = true;
        return atNA;
    }
    spot.SetStartOffset(spot.Position);
    return spot.Position == 0 ? atCab : atCabExe;
}

} // namespace

constinit const TArxFamily kCabFamily{.Folder = "cab",
                                      .Kinds = kCabKinds,
                                      .Readers = kCabReaders,
                                      .Signature = &ProbeCabSignature,
                                      .Scan = {kCabSignature.substr(0, 1), &ScanCab}};

} // namespace sorvane
