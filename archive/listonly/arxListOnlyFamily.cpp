// The formats that are listed but not extracted: BH, HA and uuencoded files.
// Uuencoded text has no signature; detection looks for its lines itself (see
// TRegisterArxon).
#include "archive/listonly/arxListOnlyFamily.h"

#include "archive/listonly/arxDirBh.h"
#include "archive/listonly/arxDirHa.h"
#include "archive/listonly/arxDirUue.h"

namespace sorvane {

namespace {

constexpr TArxKind kListOnlyKinds[] = {
    {atBh, &MakeWalk<TBhWalk>},
    {atBhExe, &MakeWalk<TBhWalk>},
    {atUUE, &MakeWalk<TUueWalk>},
    {atHA, &MakeWalk<THaWalk>},
};

constexpr std::string_view kBhSignature{"BH\x05\x07", 4};
// The bytes behind a BH signature that the signature scan passes over.
constexpr std::string_view kNotAnArchiveBh{"\x0F\x94\xC3\x84", 4};
constexpr std::string_view kHaSignature = "HA";

TArcType ProbeListOnlySignature(TArxDetectSpot& spot) {
    if (spot.Starts(kBhSignature)) return spot.Pick(atBh, atBhExe);
    if (spot.Starts(kHaSignature)) return spot.Pick(atHA, atUnsupported);
    return atNA;
}

TArcType ScanListOnly(TArxDetectSpot& spot, bool&) {
    if (!spot.Starts(kBhSignature) || spot.Starts(kNotAnArchiveBh, 4)) return atNA;
    spot.SetStartOffset(spot.Position);
    return spot.Position == 0 ? atBh : atBhExe;
}

} // namespace

constinit const TArxFamily kListOnlyFamily{.Folder = "listonly",
                                           .Kinds = kListOnlyKinds,
                                           .Signature = &ProbeListOnlySignature,
                                           .Scan = {kBhSignature.substr(0, 1), &ScanListOnly}};

} // namespace sorvane
