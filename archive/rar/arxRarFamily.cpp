// The RAR family: its kinds, probes, walk and reader.
#include "archive/rar/arxRarFamily.h"

#include "archive/rar/arxDirRar.h"
#include "archive/rar/arxRarHeader.h"
#include "archive/rar/arxUnRar.h"

namespace sorvane {

namespace {

constexpr TArxVolumeNaming kRarVolumes{'q', "Rar"};
constexpr TArxKind kRarKinds[] = {
    {atRar, &MakeWalk<TRarWalk>, 0, kRarVolumes},
    {atRarExe, &MakeWalk<TRarWalk>, 0, kRarVolumes},
};
constexpr TArxReaderFactory kRarReaders[] = {&MakeReader<TUnRar>};

TArcType ProbeRarSignature(TArxDetectSpot& spot) {
    return spot.Starts(kRarSignature) ? spot.Pick(atRar, atRarExe) : atNA;
}

TArcType ScanRar(TArxDetectSpot& spot, bool&) {
    if (!spot.Starts(kRarSignature)) return atNA;
    spot.SetStartOffset(spot.Position);
    return spot.Position == 0 ? atRar : atRarExe;
}

} // namespace

constinit const TArxFamily kRarFamily{.Folder = "rar",
                                      .Kinds = kRarKinds,
                                      .Readers = kRarReaders,
                                      .Signature = &ProbeRarSignature,
                                      .Scan = {kRarSignature.substr(0, 1), &ScanRar}};

} // namespace sorvane
