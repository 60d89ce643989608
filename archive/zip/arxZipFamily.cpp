// The ZIP family: the ZIP and JAR kinds, their probes, walk and readers.
#include "archive/zip/arxZipFamily.h"

#include "archive/arxLittleEndian.h"
#include "archive/zip/arxDirZip.h"
#include "archive/zip/arxUnZip.h"
#include "archive/zip/arxZipHeader.h"

namespace sorvane {

namespace {

enum : int { kZipReader, kJarReader };

// The JAR kinds number their volumes by extension; ZIP's spanned kinds find
// theirs otherwise.
constexpr TArxVolumeNaming kJarVolumes{'j', "Jar"};
constexpr TArxKind kZipKinds[] = {
    {atZip, &MakeWalk<TZipWalk>, kZipReader},
    {atZipExe, &MakeWalk<TZipWalk>, kZipReader},
    {atJar, &MakeWalk<TZipWalk>, kJarReader, kJarVolumes},
    {atJarExe, &MakeWalk<TZipWalk>, kJarReader, kJarVolumes},
    {atZipDS, &MakeWalk<TZipWalk>, kZipReader},
    {atZipMV, &MakeWalk<TZipWalk>, kZipReader},
};
constexpr TArxReaderFactory kZipReaders[] = {&MakeReader<TUnZip>, &MakeReader<TUnJar>};

// A PKG5 head is no ZIP, though it is known.
constexpr std::string_view kPkg5Signature = "PKG5";
// The third and fourth bytes of a central header and of a spanned set's marker.
constexpr std::uint8_t kCentralTail[2] = {0x01, 0x02};
constexpr std::uint8_t kSpannedTail[2] = {0x07, 0x08};
// The bytes behind a local header signature that the signature scan passes over.
constexpr std::string_view kNotAnArchiveLocal{"\x74\x0B\x3D\x00", 4};

bool EndsWith(const std::uint8_t* b, const std::uint8_t (&tail)[2]) {
    return b[2] == tail[0] && b[3] == tail[1];
}

// "PK", "PL", "PM" or "PN" and two bytes: the spanned kinds first, then the
// plain and self-extracting ones.
TArcType ProbeZipSignature(TArxDetectSpot& spot) {
    if (spot.Starts(kPkg5Signature)) return atUnknown;
    const std::uint8_t* b = spot.Bytes;
    if (b[0] != 'P' || (b[1] != 'K' && b[1] != 'L' && b[1] != 'M' && b[1] != 'N')) return atNA;
    if (EndsWith(b, kCentralTail)) {
        const TArcType kind = spot.SpannedDiskKind();
        spot.SetStartOffset(spot.LocateZipDirectory());
        return kind;
    }
    if (EndsWith(b, kSpannedTail)) return spot.SpannedDiskKind();
    // "PKG4" and "PKCI" heads are no archive.
    if (spot.Starts("G4", 2) || spot.Starts("CI", 2)) return atNA;
    return spot.Pick(atZip, atZipExe);
}

// A local header found by the scan: the archive starts at its central
// directory when there is one.
TArcType ScanZip(TArxDetectSpot& spot, bool&) {
    if (spot.Left < 4 || GetLe32(spot.Bytes) != kZipLocalSignature) return atNA;
    if (spot.Starts(kNotAnArchiveLocal, 4)) return atNA;
    const std::int64_t directory = spot.LocateZipDirectory();
    spot.SetStartOffset(directory > 0 ? directory : spot.Position);
    return spot.From == 0 ? atZip : atZipExe;
}

} // namespace

constinit const TArxFamily kZipFamily{.Folder = "zip",
                                      .Kinds = kZipKinds,
                                      .Readers = kZipReaders,
                                      .Signature = &ProbeZipSignature,
                                      .Scan = {"P", &ScanZip}};

} // namespace sorvane
