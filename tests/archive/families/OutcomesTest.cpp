// What a run says and counts, over the families: the members a full disk
// or a failing close leaves whole are counted, and the rest are not.
#include "archive/arxMessages.h"
#include "platform/StreamFile.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/families/FamilyTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace sorvane::test {
namespace {

namespace fs = std::filesystem;

// While a WriteFault lives, the writes and closes of files fail with the
// error set, from the member OnBegin names as the n-th on.
class WriteFault {
public:
    WriteFault() : saved_(StreamFileSystemCalls()) {
        State() = {};
        StreamFileSystemCalls().write = Write;
        StreamFileSystemCalls().close = Close;
    }
    ~WriteFault() { StreamFileSystemCalls() = saved_; }
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    // From now on every write fails with `error`.
    void FailWrites(int error) { State().writeError = error; }
    // The next close reports `error` (the descriptor is closed).
    void FailNextClose(int error) { State().closeError = error; }

private:
    struct Fault {
        int writeError = 0;
        int closeError = 0;
    };
    static Fault& State() {
        static Fault fault;
        return fault;
    }
    static long Write(int fd, const void* buffer, unsigned long count) {
        if (State().writeError != 0) {
            errno = State().writeError;
            return -1;
        }
        return ::write(fd, buffer, count);
    }
    static int Close(int fd) {
        const int rc = ::close(fd);
        if (rc != 0 || State().closeError == 0) return rc;
        errno = std::exchange(State().closeError, 0);
        return -1;
    }

    StreamFileCalls saved_;
};

class Outcomes : public FamilyTest {};

// Three members come out whole, then the disk is full: the three stay on
// disk and are the run's count, and the disk-full report names the member.
TEST_F(Outcomes, AFullDiskCountsTheMembersWrittenBeforeIt) {
    TempFolder out;
    FamilyRun run(DataPath("arc/old-stored.arc"), out.Path());
    ASSERT_NE(run.reader, nullptr);
    WriteFault fault;
    std::vector<std::string> begun;
    run.reader->OnBegin = [&](TZipCommon&, const std::string& name, int count, bool& extract) {
        extract = true;
        begun.push_back(name);
        if (count == 4) fault.FailWrites(ENOSPC);
    };
    EXPECT_EQ(run.reader->Extract(), 3) << run.Text();
    EXPECT_EQ(run.Count(kMsgDiskFull), 1) << run.Text();
    ASSERT_EQ(begun.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(begun[i])) << begun[i];
    EXPECT_FALSE(fs::exists(begun[3]));
}

// Nothing but the member's own file beside the members: no temporary file.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The second member's close fails, as NFS or a quota reports data it could
// not keep: the member fails with the system's reason, is not counted and
// leaves no file, for a new name and for a file it was to replace alike.
TEST_F(Outcomes, AFailedCloseFailsTheMember) {
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new name");
        TempFolder out;
        FamilyRun run(DataPath("arc/old-stored.arc"), out.Path());
        ASSERT_NE(run.reader, nullptr);
        std::vector<std::string> begun;
        run.reader->OnBegin = [&](TZipCommon&, const std::string& name, int, bool& extract) {
            extract = true;
            begun.push_back(name);
        };
        run.reader->Extract();
        ASSERT_EQ(begun.size(), 4u);
        const std::string failing = begun[1];
        fs::remove(failing);
        if (replacing) WriteText(failing, "mine\n");
        const auto before = Entries(out.Path());

        WriteFault fault;
        std::vector<std::pair<int, std::string>> reports;
        run.reader->OnBegin = [&](TZipCommon&, const std::string& name, int, bool& extract) {
            extract = true;
            if (name == failing) fault.FailNextClose(EIO);
        };
        run.reader->OnError = [&](TZipCommon&, const std::string&, const std::string& extended,
                                  const std::string&,
                                  int code) { reports.emplace_back(code, extended); };
        EXPECT_EQ(run.reader->Extract(), 3);
        EXPECT_EQ(reports,
                  (std::vector<std::pair<int, std::string>>{{kMsgCloseError, std::strerror(EIO)}}));
        if (replacing)
            EXPECT_EQ(ReadText(failing), "mine\n");
        else
            EXPECT_FALSE(fs::exists(failing));
        EXPECT_EQ(Entries(out.Path()), before);
    }
}

// Damaged archives of every family (tests/data/archive/damaged/make.py): the
// whole members before the damage come out and count, and the run says where
// it stopped, never ending in silence with members missing.
TEST_F(Outcomes, EveryFamilySaysWhereADamagedArchiveStops) {
    struct Case {
        const char* fixture;
        int extracted;
        int code;
    };
    const Case cases[] = {
        {"arc-bad-marker.arc", 1, kMsgBadFileHeader},
        {"arc-no-end.arc", 2, kMsgReadError},
        {"arj-bad-header.arj", 1, kMsgBadFileHeader},
        {"arj-no-end.arj", 2, kMsgReadError},
        {"lha-unknown-method.lzh", 1, kMsgUnsupportedMethod},
        {"tar-cut-padding.tar", 1, kMsgReadError},
        {"zoo-cut-entry.zoo", 1, kMsgBadFileHeader},
        {"ace-cut-header.ace", 1, kMsgBadFileHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempFolder out;
        FamilyRun run(DataPath(std::string("damaged/") + c.fixture), out.Path());
        ASSERT_NE(run.reader, nullptr);
        EXPECT_EQ(run.reader->Extract(), c.extracted) << run.Text();
        EXPECT_EQ(run.Count(c.code), 1) << run.Text();
    }
}

// Every report of a run names a member by its stored path as the listing
// shows it ("/" between folders), or the archive itself: never the
// destination, a member's place in it or a temporary file, and its reason
// names none of them either.
TEST_F(Outcomes, EveryLineNamesAStoredMemberOrTheArchive) {
    struct Case {
        const char* fixture;
        int code;
        const char* named; // the stored path a line must name; "" for the archive
    };
    const Case cases[] = {
        {"zip/cut-streamed.jar", kMsgBadFileHeader, "docs/top.txt"},
        {"zip/cut-descriptor.zip", kMsgBadFileHeader, "beta.txt"},
        {"damaged/tar-cut-padding.tar", kMsgReadError, ""},
        {"untargz/gnu.tar", kMsgUnknownFileType, "link-to-alpha"},
        {"rar/link.rar", kMsgUnknownFileType, "link-to-alpha"},
        {"rar/damaged-data.rar", kMsgCrcFailed, "docs/alpha.txt"},
        {"rar/damaged-cut.rar", kMsgReadError, "Ünïcode/bêta.txt"},
        {"cab/flipped-block.cab", kMsgCorruptInput, "m2.txt"},
        {"untargz/crc.tgz", kMsgCrcFailed, "a/big.txt"},
        {"untargz/flipped.tgz", kMsgCorruptInput, "a/big.txt"},
        {"damaged/arj-no-end.arj", kMsgReadError, ""},
        {"damaged/arj-bad-header.arj", kMsgBadFileHeader, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempFolder out;
        const std::string archive = DataPath(c.fixture);
        FamilyRun run(archive, out.Path());
        ASSERT_NE(run.reader, nullptr);
        run.reader->Extract();
        ASSERT_FALSE(run.errors.empty());
        EXPECT_GE(run.Count(c.code), 1) << run.Text();
        bool namedSeen = false;
        for (std::size_t i = 0; i < run.errors.size(); ++i) {
            const std::string& name = run.errors[i].first;
            SCOPED_TRACE(name);
            EXPECT_FALSE(name.empty());
            if (name != archive) {
                EXPECT_NE(name.front(), '/') << run.Text();
                EXPECT_EQ(name.find('\\'), std::string::npos) << run.Text();
            }
            EXPECT_EQ(name.find(out.Path()), std::string::npos) << run.Text();
            EXPECT_EQ(run.reasons[i].find(out.Path()), std::string::npos) << run.reasons[i];
            EXPECT_EQ(name.find(".sorvane-partial"), std::string::npos) << run.Text();
            namedSeen = namedSeen || name == (*c.named != '\0' ? std::string(c.named) : archive);
        }
        EXPECT_TRUE(namedSeen) << run.Text();
    }
}

} // namespace
} // namespace sorvane::test
