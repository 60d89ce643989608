// The ZOO family: its kind, probe, walk and reader.
#include "archive/zoo/arxZooFamily.h"

#include "archive/zoo/arxDirZoo.h"
#include "archive/zoo/arxUnZoo.h"

namespace sorvane {

namespace {

constexpr TArxKind kZooKinds[] = {{atZoo, &MakeWalk<TZooWalk>, 0}};
constexpr TArxReaderFactory kZooReaders[] = {&MakeReader<TUnZoo>};

// The head of the text that opens a ZOO archive ("ZOO 2.10 Archive.").
constexpr std::string_view kZooSignature = "ZO";

TArcType ProbeZooSignature(TArxDetectSpot& spot) {
    return spot.Starts(kZooSignature) ? spot.Pick(atZoo, atUnsupported) : atNA;
}

} // namespace

constinit const TArxFamily kZooFamily{
    .Folder = "zoo", .Kinds = kZooKinds, .Readers = kZooReaders, .Signature = &ProbeZooSignature};

} // namespace sorvane
