// TUnGZip, the reader of single-member compressed files: gzip (".gz",
// ".tgz", concatenated members decoded into one output) and Unix compress
// (".Z"). A member that holds a tar archive can, when OnNestedTarFile
// agrees, go to a private temporary file that a nested TUnTar extracts.
#pragma once

#include "archive/arxUnBase.h"
#include "archive/codecs/arxInflate64.h"
#include "archive/gzip/arxGzipHeader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sorvane {

enum TDeleteOptions : std::uint8_t { doFinal, doAllowUndo };

class TUnGZip : public TUnBase {
public:
    TUnGZip();

    void ExtractFiles(std::unique_ptr<TArxBaseStream>& InStream, int Arg) override;

    // Kept for the caller; no operation consults it.
    TDeleteOptions GzTarDeleteOptions = doFinal;

    // A gzip member header and where its data begins (the family's header reader).
    using TGzipHeader = sorvane::TGzipHeader;
    // Reads the gzip member header at `pos` (see ReadGzipHeader of the header reader).
    static TArxHeaderRead ReadGzipHeader(TArxBaseStream& stream, std::int64_t pos,
                                         TGzipHeader& header);

private:
    enum class Kind { Gzip, Compress, Pack, LzhCompress };

    void ExtractMember(TArxBaseStream& stream, Kind kind, const TGzipHeader& header,
                       const std::string& name, std::uint32_t dosDate);
    // The member's refusal before any output, reported; true when it may be decoded.
    bool Decodable(TArxBaseStream& stream, Kind kind, const TGzipHeader& header,
                   const std::string& shown);
    // Decoding; false when the member failed (reported, or a CRC mismatch).
    bool DecodeGzip(TArxBaseStream& stream, const TGzipHeader& first, const std::string& shown);
    bool DecodeCompress(TArxBaseStream& stream, const std::string& shown);
    // Takes decoded bytes; the output is opened with the first of them.
    bool Emit(const std::uint8_t* data, std::int64_t count);
    bool OpenSink(const std::uint8_t* data, std::int64_t count);
    // `cutShort`: the decoded tar ends where its archive was cut (already
    // reported); its whole members are extracted and nothing else.
    void ExtractNestedTar(bool cutShort);
    // Not a tar after all: the decoded member is copied to its own output.
    void CopyDiverted();
    // A tar whose stream broke (not by simply ending): nothing of it is
    // written; each member the decoded part names is reported by its stored
    // name as not extracted, for the reason `code`.
    void ListUnextracted(int code);
    void DropTemporary();
    // A damaged stream: a tar inside is reported once by the archive's name,
    // anything else by the member's. `ended`: the input ran out before the
    // stream's end (a cut archive, unless a whole file's trailer is there).
    void ReportDamage(const std::string& shown, int code, bool ended);

    std::unique_ptr<TArxBaseStream> out_;
    bool opened_ = false;
    bool sinkFailed_ = false; // the output could not be opened or written (reported)
    bool skipped_ = false;    // the member's own output was declined or skipped
    bool diverted_ = false;
    bool cutShort_ = false; // the tar's archive was cut: its input just ended (reported)
    int damage_ = 0;        // the tar's stream broke otherwise: the reason (reported)
    int crcWidth_ = 32;
    // The intermediate tar: a file with no name (tempFd_ open on it, read
    // through its /proc name), or a named one in a private folder where the
    // file system has no unnamed files.
    std::string tempFolder_, tempFile_;
    int tempFd_ = -1;
    std::int64_t mtime_ = 0;    // the member's Unix time, 0 for none
    std::uint32_t dosDate_ = 0; // else its DOS date
    // Kept for the whole run and reset for each member of a gzip file: the
    // inflate core, its window and the buffers.
    TInflateMember inflate_;
};

} // namespace sorvane
