// What a run says and counts, over the families: the members a full disk
// or a failing close leaves whole are counted and the rest are not.
#include "archive/arxMessages.h"
#include "platform/StreamFile.h"
#include "tests/archive/ArchiveTestSupport.h"
#include "tests/archive/families/FamilyTestSupport.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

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
    // From now on every close reports `error` (the descriptor is closed).
    void FailCloses(int error) { State().closeError = error; }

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
        errno = State().closeError;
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

} // namespace
} // namespace sorvane::test
