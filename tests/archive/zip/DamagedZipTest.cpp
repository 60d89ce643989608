// The ZIP reader on archives whose directory is missing, cut or damaged and
// on split sets opened from a later part or missing one (the fixtures of
// make-damaged.sh): the damage is said first, by the archive's name; every
// member the local headers still give is extracted whole, at least as many
// as the best of unzip, 7zz and bsdtar on the same copy (damaged.tsv); a
// member the cut went through is named, and nothing runs out in silence.
#include "archive/arxMessages.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/zip/UnZipTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace sorvane {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The most members a reference tool extracted whole from each damaged copy.
std::map<std::string, std::size_t> BestOfTheTools() {
    std::map<std::string, std::size_t> best;
    std::istringstream in(FixtureText("zip/damaged.tsv"));
    std::string name;
    std::size_t count = 0;
    while (in >> name >> count)
        best[name] = count;
    return best;
}

TEST(UnZipDamaged, DamageIsSaidFirstAndEveryReadableMemberComesOutWhole) {
    struct Case {
        const char* fixture;
        const char* intact;
        std::vector<std::string> files;
        const char* cutMember; // "" when nothing is cut
    };
    const std::vector<Case> cases = {
        {"cut-streamed.jar",
         "x.jar",
         {"META-INF/MANIFEST.MF", "alpha.txt", "docs/sub/deep.txt"},
         "docs/top.txt"},
        {"cut-descriptor.zip", "descriptor.zip", {"alpha.txt"}, "beta.txt"},
        {"name0-entry.jar",
         "x.jar",
         {"META-INF/MANIFEST.MF", "alpha.txt", "docs/sub/deep.txt", "docs/top.txt"},
         ""},
        {"broken-entry.zip", "deflated.zip", {"alpha.txt", "beta.txt"}, ""},
    };
    const auto expected = ExpectedExtractions();
    const auto best = BestOfTheTools();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string archive = DataPath(std::string("zip/") + c.fixture);
        const bool jar = fs::path(c.fixture).extension() == ".jar";
        TempFolder out;
        ReaderRun run(archive, out.Path(), jar);
        EXPECT_EQ(run.reader->Extract(), static_cast<int>(c.files.size()));
        EXPECT_EQ(FilesBelow(out.Path()), c.files);
        EXPECT_GE(c.files.size(), best.at(c.fixture));
        for (const ExpectedFile& file : expected.at(c.intact)) {
            if (std::find(c.files.begin(), c.files.end(), file.path) == c.files.end()) continue;
            EXPECT_EQ(Sha256Hex(ReadBytes(out.File(file.path))), file.sha256) << file.path;
        }
        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors[0].fileName, archive);
        EXPECT_EQ(run.errors[0].code, kMsgBadFileHeader);
        if (*c.cutMember == '\0') {
            EXPECT_EQ(run.errors.size(), 1u) << run.ErrorText();
            continue;
        }
        ASSERT_EQ(run.errors.size(), 3u) << run.ErrorText();
        EXPECT_EQ(run.errors[1].fileName, c.cutMember);
        EXPECT_EQ(run.errors[2].fileName, archive);
        EXPECT_EQ(run.errors[2].code, kMsgReadError);
    }
}

// A split set opened from a part behind its first finds the set's .zip as
// from the first; without its first part, the missing part is named and so
// is each member it takes with it.
TEST(UnZipDamaged, SplitSetFromALaterPartAndWithAPartMissing) {
    const auto files = ExpectedExtractions().at("stored.zip");
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "first part missing");
        TempFolder work, out;
        for (const char* part : {"split3.z01", "split3.z02", "split3.zip"}) {
            if (whole || std::string(part) != "split3.z01")
                WriteBytes(work.File(part), FixtureBytes(std::string("zip/") + part));
        }
        ReaderRun run(work.File(whole ? "split3.z02" : "split3.zip"), out.Path());
        if (whole) {
            EXPECT_EQ(run.reader->Extract(), 2) << run.ErrorText();
            EXPECT_TRUE(run.errors.empty()) << run.ErrorText();
            for (const ExpectedFile& file : files)
                EXPECT_EQ(Sha256Hex(ReadBytes(out.File(file.path))), file.sha256);
            continue;
        }
        EXPECT_EQ(run.reader->Extract(), 0);
        EXPECT_EQ(out.Count(), 0u);
        ASSERT_EQ(run.errors.size(), 3u) << run.ErrorText();
        EXPECT_EQ(run.errors[0].fileName, work.File("split3.z01"));
        EXPECT_EQ(run.errors[0].code, kMsgFileNotFound);
        EXPECT_EQ(run.errors[1].fileName, "alpha.txt");
        EXPECT_EQ(run.errors[2].fileName, "beta.txt");
        EXPECT_EQ(run.Count(kMsgReadError), 2);
    }
}

} // namespace
} // namespace sorvane
