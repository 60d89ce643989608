// Directory walk of ZOO archives.
#include "archive/zoo/arxDirZoo.h"

#include "archive/arxGlobals.h"
#include "archive/zoo/arxZooHeader.h"

#include <string>

namespace sorvane {

void TZooWalk::SetUp(TArxon& arx) {
    TArxonSource source(arx);
    std::int64_t first = 0;
    // A detected archive whose own header does not hold is damage.
    if (ReadZooStart(source, first) != TArxHeaderRead::Header) {
        arx.FailWalk();
        return;
    }
    arx.Walk.FirstHeader = first;
    // The loop hands each step one byte: an entry cut short by the end of
    // the archive still reaches the entry reader, which fails it.
    arx.Walk.HeaderSize = 1;
}

void TZooWalk::Step(TArxon& arx) {
    TArxonSource source(arx);
    TZooEntry entry;
    const TArxHeaderRead read = ReadZooEntry(source, arx.Walk.HeaderOffset, entry);
    if (read == TArxHeaderRead::End) {
        arx.EndWalk();
        return;
    }
    if (read == TArxHeaderRead::Bad) {
        arx.FailWalk();
        return;
    }
    if (!entry.Deleted) {
        arx.SetOemFileName(entry.RawName, TNameHost::Dos);
        arx.FireReadFile();
        if (arx.MatchSpec()) {
            TArxonEntry listed;
            listed.FileDate = DosDateTimeToDateTime(entry.DosDate);
            listed.CreatorVersion = entry.MajorVersion;
            listed.ExtractVersion = entry.MinorVersion;
            listed.UnpackedSize = entry.UnpackedSize;
            listed.PackedSize = entry.PackedSize;
            listed.Crc = entry.Crc;
            listed.CompressMethod = entry.Method;
            listed.CompressMethodName = arx.GetMethodName(entry.Method, 0);
            arx.ReportFile(listed);
        }
    }
    if (arx.Walk.Ended) return;
    switch (ZooNextOf(entry, source)) {
    case TZooNext::On:
        arx.Walk.Position = entry.Next;
        break;
    case TZooNext::Back:
        arx.FailWalk();
        break;
    case TZooNext::PastEnd:
        arx.FailWalk(kMsgReadError);
        break;
    }
}

} // namespace sorvane
