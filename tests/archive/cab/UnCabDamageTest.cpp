// The cabinet reader on cabinets with damaged MSZIP data (made by
// tests/data/archive/cab/make-damaged.py): a damaged or missing block spoils
// its folder from there, so every member whose data lie wholly before it is
// extracted byte for byte, the member holding it and every later member of
// that folder are named, the other folder is extracted, and no line names a
// member that was extracted whole. Reports go through OnError alone, as on
// the extraction page.
#include "archive/arxMessages.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/cab/UnCabTestSupport.h"
#include "tests/archive/zip/UnZipTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace sorvane {
namespace {

using namespace test;

struct CabDamageCase {
    const char* fixture;
    std::vector<std::string> whole, named;
};

const CabDamageCase kCabDamageCases[] = {
    // The block's checksum holds: only its decoding tells the damage.
    {"flipped-block.cab",
     {"after.txt", "last.txt", "m0.txt", "m1.txt"},
     {"m2.txt", "m3.txt", "m4.txt", "m5.txt"}},
    {"checksum-block.cab",
     {"after.txt", "last.txt", "m0.txt", "m1.txt"},
     {"m2.txt", "m3.txt", "m4.txt", "m5.txt"}},
    {"cut-block.cab",
     {"after.txt", "last.txt", "m0.txt", "m1.txt", "m2.txt", "m3.txt", "m4.txt"},
     {"m5.txt"}},
    // A record damaged: that member alone.
    {"record-index.cab",
     {"after.txt", "last.txt", "m0.txt", "m2.txt", "m3.txt", "m4.txt", "m5.txt"},
     {"m1.txt"}},
    // The folder attribute on a record with data: the member is still a file.
    {"record-folder.cab",
     {"after.txt", "last.txt", "m0.txt", "m1.txt", "m2.txt", "m3.txt", "m4.txt", "m5.txt"},
     {}},
};

TEST(UnCabDamage, MembersBeforeTheDamagedBlockAreWholeAndTheRestNamed) {
    LoadCabinetLibrary(ModuleFolder());
    ASSERT_TRUE(CabinetLibraryLoaded());
    TempFolder original;
    CabRun reference(CabFixturePath("two-folders.cab"), original.Path());
    ASSERT_EQ(reference.reader->Extract(), 8);
    for (const CabDamageCase& c : kCabDamageCases) {
        SCOPED_TRACE(c.fixture);
        TempFolder out;
        CabRun run(CabFixturePath(c.fixture), out.Path());
        run.reader->OnEnd = nullptr;
        EXPECT_EQ(run.reader->Extract(), static_cast<int>(c.whole.size()));
        std::vector<std::string> whole = c.whole;
        std::sort(whole.begin(), whole.end());
        EXPECT_EQ(FilesBelow(out.Path()), whole);
        for (const std::string& name : whole)
            EXPECT_EQ(ReadBytes(out.File(name)), ReadBytes(original.File(name))) << name;
        ASSERT_EQ(run.errors.size(), c.named.size()) << run.ErrorText();
        for (std::size_t i = 0; i < c.named.size(); ++i) {
            EXPECT_EQ(run.errors[i].code, kMsgCorruptInput);
            EXPECT_EQ(run.errors[i].fileName, c.named[i]) << run.ErrorText();
        }
    }
}

} // namespace
} // namespace sorvane
