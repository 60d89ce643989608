// The table of archive families and what reads it: the walks, the readers.
#include "archive/arxFamilies.h"

#include "archive/ace/arxAceFamily.h"
#include "archive/arc/arxArcFamily.h"
#include "archive/arj/arxArjFamily.h"
#include "archive/arxUnBase.h"
#include "archive/cab/arxCabFamily.h"
#include "archive/gzip/arxGzipFamily.h"
#include "archive/lha/arxLhaFamily.h"
#include "archive/listonly/arxListOnlyFamily.h"
#include "archive/rar/arxRarFamily.h"
#include "archive/tar/arxTarFamily.h"
#include "archive/zip/arxZipFamily.h"
#include "archive/zoo/arxZooFamily.h"

#include <array>
#include <cstring>

namespace sorvane {

namespace {

// The order of the signature probes: LHA's mark stands at the third and fourth
// bytes, where the heads of other families may carry it too, and it wins over
// them, so LHA comes first. The probes of the others differ in their first
// byte (ZIP's "PKG5" and its other heads, and ARC's two 0xB7 heads, are told
// apart inside their family's probe), so their order changes no result.
const TArxFamily* const kFamilies[] = {
    &kLhaFamily,  &kZipFamily, &kArjFamily, &kArcFamily, &kAceFamily,      &kTarFamily,
    &kGzipFamily, &kCabFamily, &kRarFamily, &kZooFamily, &kListOnlyFamily,
};

} // namespace

bool TArxDetectSpot::Starts(std::string_view signature, std::int64_t at) const {
    if (at < 0 || at + static_cast<std::int64_t>(signature.size()) > Left) return false;
    return std::memcmp(Bytes + at, signature.data(), signature.size()) == 0;
}

TArcType TArxDetectSpot::SpannedDiskKind() {
    return detection_.SpannedDiskKind();
}

std::span<const TArxFamily* const> ArxFamilies() {
    return kFamilies;
}

TArxScanProbe ArxScanProbeFor(std::uint8_t first) {
    static const auto byFirstByte = [] {
        std::array<TArxScanProbe, 256> probes{};
        for (const TArxFamily* family : kFamilies) {
            for (const char c : family->Scan.FirstBytes) {
                TArxScanProbe& probe = probes[static_cast<std::uint8_t>(c)];
                if (probe == nullptr) probe = family->Scan.Probe;
            }
        }
        return probes;
    }();
    return byFirstByte[first];
}

const TArxKind* FindArxKind(TArcType type, std::size_t* family) {
    for (std::size_t f = 0; f < std::size(kFamilies); ++f) {
        for (const TArxKind& kind : kFamilies[f]->Kinds) {
            if (kind.Kind != type) continue;
            if (family != nullptr) *family = f;
            return &kind;
        }
    }
    return nullptr;
}

std::unique_ptr<TArxonWalk> CreateArxonWalk(TArcType type) {
    const TArxKind* kind = FindArxKind(type);
    return kind != nullptr && kind->MakeWalk != nullptr ? kind->MakeWalk() : nullptr;
}

std::unique_ptr<TUnBase> CreateArxonReader(TArcType type) {
    std::size_t family = 0;
    const TArxKind* kind = FindArxKind(type, &family);
    if (kind == nullptr || kind->Reader == kArxNoReader) return nullptr;
    return kFamilies[family]->Readers[static_cast<std::size_t>(kind->Reader)]();
}

TArxonReaders::TArxonReaders() = default;
TArxonReaders::TArxonReaders(TArxonReaders&&) noexcept = default;
TArxonReaders& TArxonReaders::operator=(TArxonReaders&&) noexcept = default;
TArxonReaders::~TArxonReaders() = default;

TArxonReaders TArxonReaders::MakeAll() {
    TArxonReaders readers;
    for (const TArxFamily* family : kFamilies) {
        auto& made = readers.byFamily_.emplace_back();
        for (TArxReaderFactory make : family->Readers)
            made.push_back(make());
    }
    return readers;
}

std::vector<TUnBase*> TArxonReaders::All() const {
    std::vector<TUnBase*> all;
    for (const auto& family : byFamily_) {
        for (const auto& reader : family)
            all.push_back(reader.get());
    }
    return all;
}

TUnBase* TArxonReaders::Get(std::size_t family, int reader) const {
    if (family >= byFamily_.size() || reader < 0) return nullptr;
    const auto& readers = byFamily_[family];
    const auto index = static_cast<std::size_t>(reader);
    return index < readers.size() ? readers[index].get() : nullptr;
}

TUnBase* ReaderForKind(const TArxonReaders& readers, TArcType type) {
    std::size_t family = 0;
    const TArxKind* kind = FindArxKind(type, &family);
    return kind != nullptr ? readers.Get(family, kind->Reader) : nullptr;
}

} // namespace sorvane
