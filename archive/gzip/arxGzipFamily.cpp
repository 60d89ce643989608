// The gzip family: gzip and its kin (.Z, pack, LZH-compressed files), the
// tarred gzip kind and the Microsoft archive kind, their probes, walks and
// reader.
#include "archive/gzip/arxGzipFamily.h"

#include "archive/arxLittleEndian.h"
#include "archive/gzip/arxDirGzip.h"
#include "archive/gzip/arxGzipHeader.h"
#include "archive/gzip/arxUnGZip.h"

namespace sorvane {

namespace {

constexpr TArxKind kGzipKinds[] = {
    {atGZip, &MakeWalk<TGzipWalk>, 0},
    {atTarGZip, &MakeWalk<TGzipWalk>},
    {atMsGZ, &MakeWalk<TMsGzWalk>},
};
constexpr TArxReaderFactory kGzipReaders[] = {&MakeReader<TUnGZip>};

constexpr std::string_view kMsGzSignature{"\x13\x5D\x65\x8C", 4};
// "%!", a further head detection counts among the family's.
constexpr std::uint16_t kPercentBangMagic = 0x2125;

TArcType ProbeGzipSignature(TArxDetectSpot& spot) {
    if (spot.Starts(kMsGzSignature)) return spot.Pick(atMsGZ, atUnsupported);
    switch (GetLe16(spot.Bytes)) {
    case kPackMagic:
    case kPercentBangMagic:
    case kGzipMagic:
    case kCompressMagic:
    case kGzipOldMagic:
    case kLzhMagic:
        return spot.Pick(atGZip, atUnsupported);
    default:
        return atNA;
    }
}

} // namespace

constinit const TArxFamily kGzipFamily{.Folder = "gzip",
                                       .Kinds = kGzipKinds,
                                       .Readers = kGzipReaders,
                                       .Signature = &ProbeGzipSignature};

} // namespace sorvane
