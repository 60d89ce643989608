// The table of archive families holds together: each kind belongs to one
// family, names a reader the family has, and the scan signatures of two
// families never begin with the same byte (detection relies on it for the
// order of its probes not to matter).
#include "archive/arxFamilies.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace sorvane {
namespace {

TEST(ArxFamilies, EachKindHasOneFamilyAndAReaderItHas) {
    std::map<int, std::string> owner;
    for (const TArxFamily* family : ArxFamilies()) {
        SCOPED_TRACE(std::string(family->Folder));
        for (const TArxKind& kind : family->Kinds) {
            EXPECT_TRUE(owner.emplace(kind.Kind, family->Folder).second)
                << ArcTypeName(kind.Kind) << " also in " << owner[kind.Kind];
            EXPECT_FALSE(IsFailureKind(kind.Kind)) << ArcTypeName(kind.Kind);
            EXPECT_TRUE(kind.Reader == kArxNoReader ||
                        (kind.Reader >= 0 &&
                         static_cast<std::size_t>(kind.Reader) < family->Readers.size()))
                << ArcTypeName(kind.Kind);
        }
    }
}

TEST(ArxFamilies, ScanSignaturesOfTwoFamiliesBeginWithDifferentBytes) {
    std::map<char, std::string> owner;
    for (const TArxFamily* family : ArxFamilies()) {
        EXPECT_EQ(family->Scan.FirstBytes.empty(), family->Scan.Probe == nullptr) << family->Folder;
        for (char first : family->Scan.FirstBytes) {
            EXPECT_TRUE(owner.emplace(first, family->Folder).second)
                << family->Folder << " and " << owner[first] << " at byte " << int(first);
            EXPECT_EQ(ArxScanProbeFor(static_cast<std::uint8_t>(first)), family->Scan.Probe);
        }
    }
}

} // namespace
} // namespace sorvane
