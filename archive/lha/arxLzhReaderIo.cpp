// The LZH decoders on a reader's bounded I/O of the member: packed bytes
// through its ReadProc, output through WriteOutput with the running CRC,
// progress through DoProgress, a failed write ended with 25136.
#include "archive/arxMessages.h"
#include "archive/arxUnBase.h"
#include "archive/codecs/arxLh1.h"
#include "archive/codecs/arxLzhStatic.h"

namespace sorvane {

namespace {
// A failed write has been reported by the writer; the code says which.
TDecodeOutcome ReaderOutcome(TDecodeResult result) {
    if (result == TDecodeResult::WriteFailed) return {result, kMsgWriteError};
    return result;
}
} // namespace

TDecodeOutcome LzhStaticDecoder::Run(TUnBase& Reader, TArxBaseStream& In, TArxBaseStream* Out,
                                     std::int64_t PackedSize, std::int64_t UnpackedSize) {
    const bool decipher = params_.Mode == 1 || params_.Mode == 2;
    TMemberIo io = Reader.MemberIo(In, Out, PackedSize, UnpackedSize, params_.CrcWidth, decipher);
    return ReaderOutcome(Run(io));
}

TDecodeOutcome TLh1Decoder::Run(TUnBase& Reader, TArxBaseStream& In, TArxBaseStream* Out,
                                std::int64_t PackedSize, std::int64_t UnpackedSize) {
    TMemberIo io = Reader.MemberIo(In, Out, PackedSize, UnpackedSize, 16);
    return ReaderOutcome(Decode(io));
}

} // namespace sorvane
