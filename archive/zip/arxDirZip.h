// The directory walk of the ZIP family (plain, self-extracting, JAR, spanned
// disk sets and split sets): the central directory when the archive has one,
// else the local headers.
#pragma once

#include "archive/arxArxon.h"
#include "archive/zip/arxZipHeader.h"

#include <cstdint>
#include <unordered_set>

namespace sorvane {

class TZipWalk : public TArxonWalk {
public:
    void SetUp(TArxon& arx) override;
    void Step(TArxon& arx) override;

private:
    void CentralStep(TArxon& arx);
    void LocalStep(TArxon& arx);
    // Whether the header in hand has the signature of `kind`; ends the walk when not.
    bool CheckSignature(TArxon& arx, int kind);
    // Where the header behind the member of `record` lies (its sizes taken
    // from its data descriptor when they follow its data); -1 when its data
    // run past the end of the source.
    static std::int64_t NextLocalHeader(TArxByteSource& source, TZipLocalRecord& record);
    // A central directory that cannot be read to its end: the members it no
    // longer lists are listed from their local headers, behind the furthest
    // member it listed; then the walk fails with the damage.
    void ListUnlistedMembers(TArxon& arx, const std::string& damage);

    // The central entries read: their local headers, the furthest one and
    // its packed size.
    std::int64_t entries_ = 0;
    std::unordered_set<std::int64_t> listed_;
    std::int64_t furthest_ = -1, furthestPacked_ = 0;

    bool central_ = false;
    bool anyEntry_ = false;
    // The header in hand, kept from one step to the next so that its name
    // and extra field reuse their storage.
    TZipCentralRecord centralRecord_;
    TZipLocalRecord localRecord_;
};

} // namespace sorvane
