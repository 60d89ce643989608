// TUnZip, the ZIP reader: extracts or tests the members of ZIP archives,
// self-extracting ZIP files, split sets of separate files and sets spanned
// over removable disks, through the extraction base. TUnJar is the same
// reader for JAR archives.
#pragma once

#include "archive/arxByteSource.h"
#include "archive/arxSpan.h"
#include "archive/arxUnBase.h"
#include "archive/codecs/arxInflate64.h"
#include "archive/zip/arxZipDescriptor.h"
#include "archive/zip/arxZipHeader.h"
#include "archive/zip/arxZipNames.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace sorvane {

class TUnZip : public TUnBase {
public:
    TUnZip();

    void ExtractFiles(std::unique_ptr<TArxBaseStream>& InStream, int Arg) override;
    // The traditional-encryption header test with the member's flags, CRC and time.
    bool CheckPassword(std::uint8_t* Header12) override;

    TDiskSpannObj DiskSpann;

    // The member header in use, from the central entry (or the local header
    // in a local-only run).
    struct TZipHeader {
        std::uint16_t Flags = 0;
        std::uint16_t Method = 0;
        std::int64_t PackedSize = 0;
        std::int64_t UnpackedSize = 0;
        std::uint32_t DosDate = 0;
        std::uint32_t Crc = 0;
        std::uint32_t Attr = 0;
        std::string Name;
        // The time the extra field stores; the DOS date alone without one.
        std::optional<TZipUnixTime> UnixTime;
    };

    // Notes the report, to tell a missing volume from other ends of a run.
    void ReportError(const std::string& FileName, const std::string& ExtendedMsg,
                     const std::string& VolumeID, int MsgId) override;

    // Reads the next volume (split sets) or disk (spanned sets) into
    // `volume` when a member goes on there; false when there is none.
    bool NextMemberVolume(std::unique_ptr<TArxBaseStream>& volume);

protected:
    // JAR: the attribute follows the name (file part: 0x20, else 0x10).
    virtual bool JarNaming() const { return ArcType == atJar || ArcType == atJarExe; }

private:
    // Lists the central directory's members. A directory that cannot be read
    // to its end is reported by the archive's name; the result is then where
    // the local-header walk looks for the members it no longer lists (behind
    // the data of the furthest member it listed), else -1.
    std::int64_t CollectCentral(TArxBaseStream& stream);
    // Where the first local header lies at or behind `from` (within 32 KB).
    std::int64_t FirstLocalHeader(TArxBaseStream& stream, std::int64_t from);
    // Extracts the members of the local headers from `pos` on, one after the
    // other, for an archive whose directory is missing or damaged: a member
    // whose sizes follow its data gets them from its descriptor; members the
    // directory listed are passed over. Stops at the directory, or at a
    // header or member data that cannot be read, naming the archive as cut
    // or damaged there.
    void WalkLocalHeaders(std::unique_ptr<TArxBaseStream>& stream, std::int64_t pos);
    // Where the next header lies behind a member whose data end at `dataEnd`:
    // past its data descriptor when it has one.
    std::int64_t SkipDescriptor(TArxBaseStream& stream, std::int64_t dataEnd, std::uint16_t flags);
    // The descriptor of a member whose sizes follow its data: by its
    // signature, else (Deflate) behind the stream decoded to nowhere; none
    // when neither finds it (the archive is cut inside the member).
    std::optional<TZipDescriptor> FindDescriptor(std::unique_ptr<TArxBaseStream>& stream,
                                                 std::int64_t dataPos, const TZipHeader& header);
    // The header at `pos` that the local walk cannot read: the directory
    // ends the walk quietly; anything else is reported (cut or damaged).
    void ReportWalkEnd(TArxBaseStream& stream, std::int64_t pos);
    // Members of a split set that a missing volume takes with it: each file
    // is reported by its name, from list entry `first` on.
    void ReportLostMembers(std::size_t first);
    // Opens volume `number` (0-based) of a split set; a missing one is
    // remembered (volumeMissing_).
    bool OpenSplitVolume(std::unique_ptr<TArxBaseStream>& stream, int& number);
    // A split set opened from a segment behind its first, which the
    // detection took for an archive of its own.
    bool IsLaterSegment() const;
    void CollectLocal(TArxBaseStream& stream);
    void ExtractCentralList(std::unique_ptr<TArxBaseStream>& stream);
    void ExtractLocalList(std::unique_ptr<TArxBaseStream>& stream);
    bool MoveToDisk(std::unique_ptr<TArxBaseStream>& stream, std::uint32_t disk);
    // A split set opened from a segment without the central directory goes
    // on from the set's ".zip", which holds it; false (reported) when that
    // part is not there.
    bool OpenDirectorySegment(std::unique_ptr<TArxBaseStream>& stream);
    // Reads the local header at `offset`; the position of the member's data,
    // or -1 when no local header is there. `header` gets its fields when given.
    std::int64_t ReadLocalHeader(TArxBaseStream& stream, std::int64_t offset, TZipHeader* header);
    // The header reader's bytes of `stream`, the volume in hand.
    TArxByteSource& Headers(TArxBaseStream& stream);
    void ExtractMember(std::unique_ptr<TArxBaseStream>& stream, std::int64_t dataPos,
                       TZipHeader& header, bool localOnly);
    // Decodes the member's data from `source` into `out`; false when a
    // decoding error has been reported (no CRC verdict is then due).
    TDecodeResult DecodeMember(class TZipMemberSource& source, TArxBaseStream* out,
                               const TZipHeader& header, std::int64_t limit,
                               std::int64_t* consumed);
    // Kept for the whole run: the Deflate cores and the stored copy's buffer.
    TInflateMember inflate_;
    std::vector<std::uint8_t> copyBuffer_;
    bool CheckDescriptor(TArxBaseStream& stream, std::int64_t dataPos, std::int64_t consumed,
                         TZipHeader& header);

    // The local headers the central directory listed (damaged directories).
    std::unordered_set<std::int64_t> listedOffsets_;

    // Read ahead for the volume in hand; forgotten whenever the volume changes.
    TArxBlockSource volume_;
    // The local header last read, its name and extra field kept for the next.
    TZipLocalRecord local_;

    // A member the run extracts, as the walk of the headers listed it.
    struct TListedMember {
        // From the central entry; a local run reads its local header again.
        TZipHeader Header;
        std::uint32_t Disk = 0;    // split sets: 0-based volume; spanned: 1-based disk
        std::int64_t Offset = 0;   // its local header
        std::int64_t DataPos = -1; // found when it was listed; -1: read at extraction
    };
    std::vector<TListedMember> members_;
    const TZipHeader* current_ = nullptr;
    std::int32_t currentVolume_ = 0; // split sets: 1-based number of the open volume
    std::int32_t volumeCount_ = 0;
    std::uint32_t currentDisk_ = 0; // spanned sets: the disk in the drive
    int lastReported_ = 0;          // the code of the last report
    bool volumeMissing_ = false;    // a volume of the split set was not there
};

class TUnJar : public TUnZip {
protected:
    bool JarNaming() const override { return true; }
};

} // namespace sorvane
