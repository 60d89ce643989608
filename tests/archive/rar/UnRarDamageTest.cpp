// The RAR reader on damaged copies of the fixtures (made by
// tests/data/archive/rar/make_damaged.py): every member the damage spares is
// extracted byte for byte, every member it takes is named once, and no line
// names a member that was extracted whole. Reports go through OnError alone,
// as on the extraction page.
#include "archive/arxMessages.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/rar/UnRarTestSupport.h"
#include "tests/archive/zip/UnZipTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace sorvane {
namespace {

using namespace test;

struct DamageCase {
    const char* fixture;
    const char* original; // the fixture of expected.tsv it was made from
    std::vector<std::string> whole;
    // The lines: a text the line's name holds (a member's name, or the
    // archive's) and the message.
    std::vector<std::pair<std::string, int>> lines;
};

const DamageCase kDamageCases[] = {
    // A member's data damaged: that member fails its CRC, the next is whole.
    {"damaged-data.rar", "names.rar", {"Ünïcode/bêta.txt"}, {{"alpha.txt", kMsgCrcFailed}}},
    // A member's header damaged: that member is named, and the module is
    // opened anew at the member after it.
    {"damaged-header.rar", "names.rar", {"Ünïcode/bêta.txt"}, {{"", kMsgBadFileHeader}}},
    // Two headers damaged in a row: the second is reported where it lies by
    // the walk, which goes on at the next sound block; the first member is
    // named by the pass.
    {"damaged-headers.rar",
     "times.rar",
     {"2040.txt", "odd.txt", "fraction.txt", "one-byte.txt", "read-only.txt", "dos.txt"},
     {{"damaged-headers.rar", kMsgBadFileHeader}, {"salted.txt", kMsgBadFileHeader}}},
    // Cut inside the last member's data: that member is named, not the archive.
    {"damaged-cut.rar", "names.rar", {"docs/alpha.txt"}, {{"bêta.txt", kMsgReadError}}},
    // Cut where a block begins: no end block, so the archive is reported cut.
    {"damaged-end.rar",
     "times.rar",
     {"2040.txt", "odd.txt", "fraction.txt", "one-byte.txt", "salted.txt"},
     {{"damaged-end.rar", kMsgReadError}}},
};

TEST(UnRarDamage, SparedMembersAreWholeAndLostOnesNamed) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.fixture);
        // The members as the undamaged fixture gives them (checked against
        // unar and bsdtar by the fixture tests).
        TempFolder original;
        RarRun reference(DataPath(std::string("rar/") + c.original), original.Path());
        reference.reader->Extract();
        TempFolder out;
        RarRun run(DataPath(std::string("rar/") + c.fixture), out.Path());
        run.reader->OnEnd = nullptr;
        EXPECT_EQ(run.reader->Extract(), static_cast<int>(c.whole.size()));
        std::vector<std::string> written = FilesBelow(out.Path());
        std::vector<std::string> whole = c.whole;
        std::sort(whole.begin(), whole.end());
        EXPECT_EQ(written, whole);
        for (const std::string& path : whole)
            EXPECT_EQ(ReadBytes(out.File(path)), ReadBytes(original.File(path))) << path;
        ASSERT_EQ(run.errors.size(), c.lines.size()) << run.ErrorText();
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(run.errors[i].code, c.lines[i].second) << run.ErrorText();
            EXPECT_NE(run.errors[i].fileName.find(c.lines[i].first), std::string::npos)
                << run.ErrorText();
            for (const std::string& path : c.whole) {
                const std::string name = path.substr(path.find_last_of('/') + 1);
                EXPECT_EQ(run.errors[i].fileName.find(name), std::string::npos)
                    << "a line names the whole member " << path;
            }
        }
    }
}

} // namespace
} // namespace sorvane
