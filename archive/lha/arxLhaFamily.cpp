// The LHA family: the LHA and LZH kinds, their probes, walk and reader.
#include "archive/lha/arxLhaFamily.h"

#include "archive/lha/arxDirLha.h"
#include "archive/lha/arxUnLha.h"

namespace sorvane {

namespace {

constexpr TArxKind kLhaKinds[] = {
    {atLha, &MakeWalk<TLhaWalk>, 0},
    {atLhaExe, &MakeWalk<TLhaWalk>, 0},
    {atLzh, &MakeWalk<TLhaWalk>, 0},
    {atLzhExe, &MakeWalk<TLhaWalk>, 0},
};
constexpr TArxReaderFactory kLhaReaders[] = {&MakeReader<TUnLha>};

// Where the method mark stands in a member header.
constexpr std::int64_t kLhaMethodOffset = 2;

// The head of a member header: "-l" where the method begins.
TArcType ProbeLhaSignature(TArxDetectSpot& spot) {
    return spot.Starts("-l", kLhaMethodOffset) ? spot.Pick(atLha, atLhaExe) : atNA;
}

// A method mark nearer the start of the file than kLhaMethodOffset has no
// header before it.
TArcType ScanLha(TArxDetectSpot& spot, bool&) {
    if (spot.Left < 5 || !IsLhaMethodAt(spot.Bytes)) return atNA;
    const std::int64_t p = spot.Position;
    if (p < kLhaMethodOffset) return atNA;
    spot.SetStartOffset(p - kLhaMethodOffset);
    return p == kLhaMethodOffset ? atLha : atLhaExe;
}

} // namespace

constinit const TArxFamily kLhaFamily{.Folder = "lha",
                                      .Kinds = kLhaKinds,
                                      .Readers = kLhaReaders,
                                      .Signature = &ProbeLhaSignature,
                                      .Scan = {"-", &ScanLha}};

} // namespace sorvane
