// A catalogued file against the file on the disk: the file lines of a folder
// found in either folder form, and the size and modification time compared as
// the walk stores them (a symbolic link as itself, a missing file as nothing).
#include "catalogue/scan/DiskFileCheck.h"

#include "catalogue/format/CatalogueLine.h"
#include "catalogue/format/LineBuilders.h"
#include "catalogue/format/NumberCode.h"
#include "tests/catalogue/scan/DriveFixture.h"

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace sorvane {
namespace {

namespace fs = std::filesystem;

// 2001-03-04 10:30:00 as a DOS date, and the same moment in local time.
constexpr std::uint32_t kDos2001 = (21u << 25) | (3u << 21) | (4u << 16) | (10u << 11) | (30u << 5);
constexpr std::uint32_t kDos2002 = (22u << 25) | (3u << 21) | (4u << 16) | (10u << 11) | (30u << 5);

std::time_t Local2001() {
    std::tm t{};
    t.tm_year = 101;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 10;
    t.tm_min = 30;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A file line: the modified date first, then the created date, the size,
// the attributes "20" and the name.
std::string File(const std::string& name, std::uint64_t size, std::uint32_t modified = kDos2001) {
    return CodificaFecha(modified) + CodificaFecha(kDos2001) + CodificaTamano(size) + "20" + name;
}

// The folder line of "\docs" as the disk walk writes it, from "X:\docs\".
std::string Folder(const std::string& path) {
    return LineaCarpeta("X:" + (path == "\\" ? path : path + "\\"), kDos2001, kDos2001, 0, 1);
}

TEST(DiskFileCheck, FindsTheFileLinesOfAFolderInEitherForm) {
    CatalogueLines lines;
    for (const std::string& line :
         {std::string(":header"), Folder("\\"), File("a.txt", 1), File("b.txt", 2),
          Folder("\\docs"), File("c.txt", 3), Folder("\\docs\\old"), File("d.txt", 4)})
        lines.Add(line);
    const auto names = [&](std::string_view folder) {
        std::vector<std::string> found;
        for (std::string_view line : LineasDeCarpeta(lines, folder))
            found.emplace_back(DameFicheroNombre(line));
        return found;
    };
    EXPECT_EQ(names("\\"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(names("\\docs"), std::vector<std::string>{"c.txt"});
    EXPECT_EQ(names("\\docs\\"), std::vector<std::string>{"c.txt"});
    EXPECT_EQ(names("\\docs\\old"), std::vector<std::string>{"d.txt"});
    EXPECT_TRUE(names("\\nowhere").empty());
    ASSERT_TRUE(LineaDeFichero(lines, "\\docs\\old\\", "d.txt"));
    EXPECT_EQ(DameFicheroTamano(*LineaDeFichero(lines, "\\docs\\old\\", "d.txt")), 4u);
    EXPECT_FALSE(LineaDeFichero(lines, "\\docs", "d.txt"));
}

TEST(DiskFileCheck, ComparesSizeAndDateAsTheWalkStoresThem) {
    testing::TempFolder folder;
    const fs::path file = fs::path(folder.path()) / "f.txt";
    std::ofstream(file, std::ios::binary) << "12345";
    const timespec times[2] = {{Local2001(), 0}, {Local2001() + 1, 0}}; // odd seconds round down
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const fs::path longLink = fs::path(folder.path()) / "long";
    fs::create_symlink("./././f.txt", longLink);
    const timespec linkTimes[2] = {{Local2001(), 0}, {Local2001(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, longLink.c_str(), linkTimes, AT_SYMLINK_NOFOLLOW), 0);

    struct Case {
        const char* what;
        fs::path path;
        std::string line;
        bool read;
        bool same;
    };
    const Case cases[] = {
        {"same size and date", file, File("f.txt", 5), true, true},
        {"other size", file, File("f.txt", 6), true, false},
        {"other date", file, File("f.txt", 5, kDos2002), true, false},
        {"a link is taken as itself", longLink, File("long", 11), true, true},
        {"not as the file it leads to", longLink, File("long", 5), true, false},
        {"missing file", fs::path(folder.path()) / "gone", File("gone", 5), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto comparison = ComparaConDisco(c.line, c.path.string());
        ASSERT_EQ(comparison.has_value(), c.read);
        if (!c.read) continue;
        EXPECT_EQ(comparison->same, c.same);
        EXPECT_EQ(comparison->catalogueSize, DameFicheroTamano(c.line));
        EXPECT_EQ(comparison->catalogueModified, DameFicheroModificado(c.line));
    }
    const auto other = ComparaConDisco(File("f.txt", 6, kDos2002), file.string());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->diskSize, 5u);
    EXPECT_EQ(other->diskModified, (DateTime{2001, 3, 4, 10, 30, 0}));
    EXPECT_EQ(other->catalogueModified, (DateTime{2002, 3, 4, 10, 30, 0}));
}

} // namespace
} // namespace sorvane
