// Directory walk of RAR archives.
#include "archive/rar/arxDirRar.h"

#include "archive/arxGlobals.h"
#include "archive/rar/arxRarHeader.h"
#include "platform/FileAttributes.h"

namespace sorvane {

// The loop hands each step one byte, the first of a block: a block cut short
// by the end of the file still reaches the header reader.
void TRarWalk::SetUp(TArxon& arx) {
    needsEndBlock_ = false;
    TArxonSource source(arx);
    TRarMainHeader main;
    if (ReadRarMainHeader(source, arx.Walk.FirstHeader, main) != TArxHeaderRead::Header) {
        arx.FailWalk();
        return;
    }
    arx.Walk.FirstHeader = main.FirstBlock;
    arx.Walk.HeaderSize = 1;
}

bool TRarWalk::EnterVolume(TArxon& arx) {
    TArxonSource source(arx);
    TRarMainHeader main;
    switch (ReadRarMainHeader(source, 0, main)) {
    case TArxHeaderRead::Header:
        arx.Walk.Position = main.FirstBlock;
        return true;
    case TArxHeaderRead::CutShort:
        arx.FailWalk(kMsgReadError, arx.VolumeName);
        return false;
    case TArxHeaderRead::Bad:
    case TArxHeaderRead::Skip:
    case TArxHeaderRead::End:
        break;
    }
    arx.FailWalk(kMsgBadFileHeader, arx.VolumeName);
    return false;
}

namespace {

// Blocks of the old kinds without a data part (AV, sub-block, protection,
// signature) are passed over by their header.
constexpr std::uint8_t kOldAvBlock = 0x76;
constexpr std::uint8_t kOldSignatureBlock = 0x79;
// RAR 2.0 and later end every volume with an end block.
constexpr std::uint8_t kFirstVersionWithEndBlock = 20;

} // namespace

void TRarWalk::Step(TArxon& arx) {
    TArxonSource source(arx);
    TRarBlock block;
    switch (ReadRarBlock(source, arx.Walk.HeaderOffset, block)) {
    case TArxHeaderRead::End:
        if (block.Type == kRarEndBlock) {
            arx.EndWalk();
        } else if (block.Type >= kOldAvBlock && block.Type <= kOldSignatureBlock &&
                   block.Type != kRarFileBlock) {
            MoveOn(arx, block.Next());
        } else {
            // Bytes that are no block: the blocks end only at an end block
            // or with the volume.
            arx.FailWalk();
        }
        return;
    case TArxHeaderRead::CutShort:
    case TArxHeaderRead::Bad:
        arx.FailWalk();
        return;
    case TArxHeaderRead::Skip:
        MoveOn(arx, block.Next());
        return;
    case TArxHeaderRead::Header:
        FileStep(arx, block);
        return;
    }
}

void TRarWalk::MoveOn(TArxon& arx, std::int64_t next) {
    arx.MoveWalkTo(next);
    // A volume of RAR 2.0 or later that ends without its end block is cut short.
    if (!arx.Walk.Ended && next == arx.Walk.StreamSize && needsEndBlock_)
        arx.FailWalk(kMsgReadError);
}

void TRarWalk::FileStep(TArxon& arx, const TRarBlock& block) {
    const TRarName name = RarStoredName(block);
    if (name.Oem)
        arx.SetOemFileName(name.Text, TNameHost::Dos);
    else
        arx.SetRawFileName(name.Text);
    arx.FireReadFile();

    packedSum_ = block.SplitBefore() ? packedSum_ + block.Packed : block.Packed;
    // A part whose data runs past its volume is listed as it stands (MoveWalkTo
    // then ends the walk), so the summed sizes stay within the volumes' bytes.
    if (block.SplitAfter() && block.Next() <= arx.Walk.StreamSize) {
        // The member goes on in the next volume; it is reported from its last part.
        if (arx.NextVolume()) {
            EnterVolume(arx);
            return;
        }
        if (arx.NumFiles != 0) return;
    }
    if (block.UnpackVersion >= kFirstVersionWithEndBlock) needsEndBlock_ = true;
    if (arx.MatchSpec()) Report(arx, block);
    if (!arx.Walk.Ended) MoveOn(arx, block.Next());
}

void TRarWalk::Report(TArxon& arx, const TRarBlock& block) {
    const std::uint32_t attributes = block.Attributes();
    const bool directory = block.Folder();

    TArxonEntry entry;
    entry.FileDate = DosDateTimeToDateTime(block.DosTime);
    entry.CreatorVersion = block.UnpackVersion;
    entry.Crc = block.Crc;
    entry.Encrypted = block.Encrypted();
    entry.CompressMethod = block.Method;
    entry.CompressMethodName =
        GetMethodName(ArxArchiveType::Rar, block.Method, 0, ArxMethodEntry{directory, 0});
    entry.FileAttr = attributes | (directory ? kDosDirectory : 0);
    entry.InternalAttr = static_cast<std::uint16_t>(attributes);
    entry.UnpackedSize = block.Unpacked;
    // A member whose next part could not be had is listed without a packed size.
    entry.PackedSize = block.SplitAfter() ? 0 : packedSum_;
    if (directory)
        arx.ReportDir(entry);
    else
        arx.ReportFile(entry);
}

} // namespace sorvane
