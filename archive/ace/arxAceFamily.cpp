// The ACE family: its kinds, its scan probe, walk and reader. Detection finds
// ACE's main header signature seven bytes into the head itself (see
// TRegisterArxon), since it outranks the probes of the other families there.
#include "archive/ace/arxAceFamily.h"

#include "archive/ace/arxAceLayout.h"
#include "archive/ace/arxDirAce.h"
#include "archive/ace/arxUnAce.h"

namespace sorvane {

namespace {

constexpr TArxVolumeNaming kAceVolumes{'C', "Ace"};
constexpr TArxKind kAceKinds[] = {
    {atAce, &MakeWalk<TAceWalk>, 0, kAceVolumes},
    {atAceExe, &MakeWalk<TAceWalk>, 0, kAceVolumes},
};
constexpr TArxReaderFactory kAceReaders[] = {&MakeReader<TUnACE>};

// The scan looks for the signature's first five bytes. They stand
// kAceSignatureOffset bytes into the header: a mark nearer the start of the
// file has no header before it.
TArcType ScanAce(TArxDetectSpot& spot, bool&) {
    if (!spot.Starts(kAceSignature.substr(0, 5))) return atNA;
    const std::int64_t p = spot.Position;
    if (p < kAceSignatureOffset || p + 5 > spot.ArchiveSize()) return atNA;
    spot.SetStartOffset(p - kAceSignatureOffset);
    return p == kAceSignatureOffset ? atAce : atAceExe;
}

} // namespace

constinit const TArxFamily kAceFamily{.Folder = "ace",
                                      .Kinds = kAceKinds,
                                      .Readers = kAceReaders,
                                      .Scan = {kAceSignature.substr(0, 1), &ScanAce}};

} // namespace sorvane
