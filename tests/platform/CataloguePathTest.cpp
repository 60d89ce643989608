// Host paths and catalogue paths through a drive letter pinned to a folder.
#include "platform/CataloguePath.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace sorvane {
namespace {

class CataloguePathTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("SORVANE_DRIVES", "X=/srv/media/usb", 1); }
    void TearDown() override { ::unsetenv("SORVANE_DRIVES"); }
};

TEST_F(CataloguePathTest, HostToCatalogueAndBack) {
    struct Case {
        const char* host;
        const char* catalogue;
    };
    for (const Case& c : {Case{"/srv/media/usb", "X:\\"}, Case{"/srv/media/usb/", "X:\\"},
                          Case{"/srv/media/usb/Music/Live", "X:\\Music\\Live"},
                          Case{"/srv/media/usb/a\\b/c", "X:\\a/b\\c"}}) {
        EXPECT_EQ(ToCataloguePath(c.host), c.catalogue) << c.host;
    }
    EXPECT_EQ(ToHostPath("X:\\Music\\Live\\"), "/srv/media/usb/Music/Live/");
    EXPECT_EQ(ToHostPath("X:\\a/b\\c"), "/srv/media/usb/a\\b/c");
    EXPECT_EQ(ToHostPath("X:\\"), "/srv/media/usb/");
    EXPECT_EQ(ToHostPath("no drive"), "");
}

// What the user reads: "/" separators, a "\\" of a Linux name shown as itself,
// and the shown form turned back into the stored one.
TEST_F(CataloguePathTest, PathsAreShownWithSlashes) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {Case{"\\", "/"}, Case{"\\docs\\deep", "/docs/deep"},
                          Case{"sub\\beta.txt", "sub/beta.txt"}, Case{"Music\\", "Music/"},
                          Case{"\\a/b\\c", "/a\\b/c"}, Case{"", ""}}) {
        EXPECT_EQ(ShownCataloguePath(c.stored), c.shown) << c.stored;
        EXPECT_EQ(StoredCataloguePath(c.shown), c.stored) << c.shown;
    }
    EXPECT_EQ(ShownPath("X:\\Music\\"), "/srv/media/usb/Music/");
    // A letter that stands for no folder here keeps its letter.
    char away = 0;
    for (char letter = 'Z'; letter > 'C' && away == 0; --letter)
        if (ToHostPath(std::string(1, letter) + ":\\").empty()) away = letter;
    ASSERT_NE(away, 0) << "every letter stands for a folder";
    EXPECT_EQ(ShownPath(std::string(1, away) + ":\\Music\\Live"),
              std::string(1, away) + ":/Music/Live");
}

TEST_F(CataloguePathTest, NamesKeepTheirBackslashInsideOneElement) {
    EXPECT_EQ(NameToCatalogue("a\\b"), "a/b");
    EXPECT_EQ(NameToHost("a/b"), "a\\b");
}

} // namespace
} // namespace sorvane
