// Directory walk of LHA and LZH archives.
#include "archive/lha/arxDirLha.h"

#include "archive/arxGlobals.h"
#include "archive/lha/arxLhaHeader.h"
#include "platform/FileAttributes.h"

#include <algorithm>

namespace sorvane {
namespace {

constexpr int kDirectoryMethodCode = 100;

} // namespace

// The loop hands each step one byte, the first of a header: a header cut
// short by the end of the file still reaches the header reader.
void TLhaWalk::SetUp(TArxon& arx) {
    arx.Walk.HeaderSize = 1;
}

void TLhaWalk::Step(TArxon& arx) {
    TArxonSource source(arx);
    TLhaHeader header;
    const TArxHeaderRead read = ReadLhaHeader(source, arx.Walk.HeaderOffset, header);
    // The end mark, and level 3 and unknown levels, which are not listed.
    if (read == TArxHeaderRead::End) {
        arx.EndWalk();
        return;
    }
    if (read != TArxHeaderRead::Header) {
        arx.FailWalk();
        return;
    }
    arx.SetOemFileName(header.RawPath, header.Host);
    arx.FireReadFile();
    if (arx.MatchSpec()) {
        const char method = header.Method[3];
        const bool directory = header.Folder();
        TArxonEntry entry;
        entry.FileDate = header.UnixTime ? UnixTimeToDateTime(*header.UnixTime)
                                         : DosDateTimeToDateTime(header.Time);
        entry.UnpackedSize = header.UnpackedSize;
        entry.PackedSize =
            std::max<std::int64_t>(0, std::min(header.PackedSize, header.UnpackedSize));
        entry.Crc = header.Crc;
        entry.CompressMethod = static_cast<std::uint8_t>(method);
        entry.CompressMethodName = arx.GetMethodName(directory ? kDirectoryMethodCode : method, 0,
                                                     ArxMethodEntry{directory, 0});
        entry.InternalAttr = static_cast<std::uint16_t>(kDosArchive);
        entry.FileAttr = header.Attributes();
        if (directory) {
            entry.FileAttr |= kDosDirectory;
            arx.ReportDir(entry);
        } else {
            arx.ReportFile(entry);
        }
    }
    if (!arx.Walk.Ended) arx.MoveWalkTo(header.NextPos);
}

} // namespace sorvane
