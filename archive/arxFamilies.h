// The table of archive families. Each family folder (archive/zip, archive/lha,
// ...) describes itself once in a TArxFamily: the kinds it owns with the walk
// that lists each and the reader that extracts it, and the signature probes
// detection runs. Detection, CreateArxonWalk, CreateArxonReader and
// ReaderForKind all read this one table (archive/arxFamilies.cpp).
//
// A new family is its folder, holding arx<Family>Family.h/.cpp with its
// descriptor, plus one row of the table; the build and the fuzz scripts find
// the folder by that descriptor file.
#pragma once

#include "archive/arxArxon.h"
#include "archive/arxRegister.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace sorvane {

class TUnBase;

using TArxReaderFactory = std::unique_ptr<TUnBase> (*)();
template <class R> std::unique_ptr<TUnBase> MakeReader() {
    return std::make_unique<R>();
}

// The index of a family's reader in its Readers, or none.
inline constexpr int kArxNoReader = -1;

// How detection numbers the volumes of a multi-volume kind by the archive's
// extension (TRegisterArxon::VolumeNumber, VolumeLetter): the volume letter
// unless a numbered extension gives its own first letter, the extension taken
// for a name without one, and the number of a volume whose extension has no
// digits.
struct TArxVolumeNaming {
    char Letter = 0; // 0: the kind's volumes are not numbered by extension
    std::string_view Extension;
    std::int32_t UnnumberedVolume = 0;
};

// One kind of a family: the walk that lists it (null: none), the reader of
// the family's Readers that extracts it, and how its volumes are named.
struct TArxKind {
    TArcType Kind;
    TArxonWalkFactory MakeWalk;
    int Reader = kArxNoReader;
    TArxVolumeNaming Volumes{};
};

// The bytes a signature probe looks at, and the detection it reports to.
// A probe gives the kind it recognises (after setting what it knows of the
// archive, StartOffset above all) or atNA when the bytes are not its own.
class TArxDetectSpot {
public:
    TArxDetectSpot(TRegisterArxon& detection, TArxBaseStream& stream, const std::uint8_t* bytes,
                   std::int64_t left, bool atStart)
        : Bytes(bytes), Left(left), AtStart(atStart), detection_(detection), stream_(stream) {}

    const std::uint8_t* Bytes; // the candidate signature
    std::int64_t Left;         // readable bytes at Bytes (at least 4 for Signature, 2 for Scan)
    bool AtStart;              // at the start of the file, not inside an executable
    std::int64_t Position = 0; // file offset of Bytes (Scan only)
    std::int64_t From = 0;     // where the signature scan began (Scan only)

    // `start` for a signature at the start of the file, `inside` for one inside an executable.
    TArcType Pick(TArcType start, TArcType inside) const { return AtStart ? start : inside; }
    // Whether the spot begins with `signature`, which must fit in Left.
    bool Starts(std::string_view signature, std::int64_t at = 0) const;
    std::int64_t ArchiveSize() const { return detection_.ArchiveSize; }
    void SetStartOffset(std::int64_t offset) { detection_.StartOffset = offset; }
    std::int64_t LocateZipDirectory() { return detection_.LocateZipDirectory(stream_); }
    TArcType SpannedDiskKind();

private:
    TRegisterArxon& detection_;
    TArxBaseStream& stream_;
};

// A family's probe of the bytes at the start of the file (after leading zeros)
// or where a self-extractor keeps its archive.
using TArxSignatureProbe = TArcType (*)(TArxDetectSpot& spot);
// A family's probe at one position of the signature scan over a file with
// no signature of its own. `dropBlock` set with atNA: the scan skips the rest
// of the block in hand.
using TArxScanProbe = TArcType (*)(TArxDetectSpot& spot, bool& dropBlock);

// A family's part of the signature scan: the bytes its signatures begin with
// (the scan runs the probe only at those) and the probe.
struct TArxScan {
    std::string_view FirstBytes;
    TArxScanProbe Probe = nullptr;
};

struct TArxFamily {
    std::string_view Folder; // archive/<Folder>
    std::span<const TArxKind> Kinds;
    std::span<const TArxReaderFactory> Readers;
    TArxSignatureProbe Signature = nullptr;
    TArxScan Scan;
};

// The families in the order detection runs their probes.
std::span<const TArxFamily* const> ArxFamilies();

// The scan probe of the family whose signatures may begin with `first`, null
// when none. The scan signatures of two families never begin with the same
// byte (a test holds the table to it).
TArxScanProbe ArxScanProbeFor(std::uint8_t first);

// The row of `type` and the index of its family in ArxFamilies(); null when
// no family owns the kind.
const TArxKind* FindArxKind(TArcType type, std::size_t* family = nullptr);

// A fresh reader for archives of kind `type`, null for kinds no reader extracts.
std::unique_ptr<TUnBase> CreateArxonReader(TArcType type);

// The extracting readers of a caller: one reader per reader of each family of
// the table, owned here. The empty set has none.
class TArxonReaders {
public:
    TArxonReaders();
    TArxonReaders(TArxonReaders&&) noexcept;
    TArxonReaders& operator=(TArxonReaders&&) noexcept;
    ~TArxonReaders();

    // One fresh reader for every reader of every family.
    static TArxonReaders MakeAll();
    // Every reader of the set, in table order.
    std::vector<TUnBase*> All() const;
    // The reader `reader` of family `family`, null when the set has none.
    TUnBase* Get(std::size_t family, int reader) const;

private:
    std::vector<std::vector<std::unique_ptr<TUnBase>>> byFamily_;
};

// The reader of `readers` that extracts archives of kind `type`, null for
// kinds no reader extracts and for a set without that reader.
TUnBase* ReaderForKind(const TArxonReaders& readers, TArcType type);

} // namespace sorvane
