// The folder lock between real processes: writers racing under it lose no
// write, a held lock is waited for and given up with EFolderBusy, a second
// lock of the same folder in one process shares the first, and a lock file
// that cannot be made or is no regular file is a clear error.
#include "platform/FolderLock.h"

#include "platform/AtomicFile.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A barrier in memory shared with the forked children, so they start each
// round together.
class SharedBarrier {
public:
    explicit SharedBarrier(unsigned count) {
        void* memory = ::mmap(nullptr, sizeof(pthread_barrier_t), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        barrier_ = static_cast<pthread_barrier_t*>(memory);
        pthread_barrierattr_t attributes;
        pthread_barrierattr_init(&attributes);
        pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        pthread_barrier_init(barrier_, &attributes, count);
        pthread_barrierattr_destroy(&attributes);
    }
    ~SharedBarrier() {
        pthread_barrier_destroy(barrier_);
        ::munmap(barrier_, sizeof(pthread_barrier_t));
    }
    void Wait() { pthread_barrier_wait(barrier_); }

private:
    pthread_barrier_t* barrier_;
};

class FolderLockTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "sorvane-lock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, ignored);
        fs::remove_all(folder_, ignored);
    }

    // Runs `body` in `count` forked children; true when every one exited 0.
    static bool InChildren(int count, const std::function<int(int)>& body) {
        std::vector<pid_t> children;
        for (int i = 0; i < count; ++i) {
            const pid_t child = ::fork();
            if (child == 0) ::_exit(body(i));
            children.push_back(child);
        }
        bool fine = true;
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            fine = fine && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return fine;
    }

    fs::path folder_;
};

// Each round every process reads a counter and writes it back one higher,
// through a temporary file renamed into place (which sweeps the others'
// temporaries, as every save does): under the lock no increment is lost and
// no save fails. Without it both are common.
TEST_F(FolderLockTest, WritersUnderTheLockLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kRounds = 40;
    const std::string counter = (folder_ / "counter").string();
    WriteFileAtomically(counter, "0");
    SharedBarrier barrier(kProcesses);
    const bool fine = InChildren(kProcesses, [&](int) {
        int failures = 0;
        for (int round = 0; round < kRounds; ++round) {
            barrier.Wait();
            try {
                const TFolderLock lock(folder_.string());
                const int value = std::stoi(ReadWholeFile(counter));
                WriteFileAtomically(counter, std::to_string(value + 1));
            } catch (const std::exception&) {
                ++failures;
            }
        }
        return failures == 0 ? 0 : 1;
    });
    EXPECT_TRUE(fine);
    EXPECT_EQ(ReadWholeFile(counter), std::to_string(kProcesses * kRounds));
    EXPECT_TRUE(fs::is_regular_file(TFolderLock::LockFileOf(folder_.string())));
}

// A lock held by another process is waited for: given up with EFolderBusy
// past the limit, taken once the holder lets it go; the wait's hook runs once.
TEST_F(FolderLockTest, AHeldLockIsWaitedForAndGivenUpAtItsLimit) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const TFolderLock lock(folder_.string());
        char byte = 1;
        [[maybe_unused]] const auto written = ::write(ready[1], &byte, 1);
        std::this_thread::sleep_for(400ms);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    int waits = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(TFolderLock(folder_.string(), {100ms, [&] { ++waits; }}), EFolderBusy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_EQ(waits, 1);
    waits = 0;
    {
        const TFolderLock lock(folder_.string(), {5s, [&] { ++waits; }});
        EXPECT_EQ(waits, 1);
    }
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A write that holds the lock may call another that takes it again; the lock
// goes only with its last holder.
TEST_F(FolderLockTest, ASecondLockInOneProcessSharesTheFirst) {
    const auto heldElsewhere = [&] {
        bool busy = false;
        InChildren(1,
                   [&](int) {
                       try {
                           const TFolderLock lock(folder_.string(), {0ms, {}});
                           return 1;
                       } catch (const EFolderBusy&) {
                           return 0;
                       }
                   })
            ? busy = true
            : busy = false;
        return busy;
    };
    {
        const TFolderLock outer(folder_.string());
        { const TFolderLock inner(folder_.string() + "/", {0ms, {}}); }
        EXPECT_TRUE(heldElsewhere());
    }
    EXPECT_FALSE(heldElsewhere());
}

TEST_F(FolderLockTest, ALockFileThatCannotBeMadeOrIsNoFileIsAnError) {
    const std::string lockFile = TFolderLock::LockFileOf(folder_.string());
    EXPECT_EQ(lockFile, (folder_ / ".sorvane.lock").string());
    const auto message = [](const std::string& folder) {
        try {
            const TFolderLock lock(folder, {0ms, {}});
        } catch (const EFolderBusy&) {
            return std::string("busy");
        } catch (const EInOutError& e) {
            return std::string(e.what());
        }
        return std::string("locked");
    };
    EXPECT_EQ(message((folder_ / "missing").string()),
              "Cannot lock \"" + (folder_ / "missing" / ".sorvane.lock").string() +
                  "\": No such file or directory");
    // A FIFO in its place never blocks the start of a write.
    ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0);
    EXPECT_EQ(message(folder_.string()), "Cannot lock \"" + lockFile + "\": not a regular file");
    fs::remove(lockFile);
    // A link in its place is not followed.
    fs::create_symlink(folder_ / "elsewhere", lockFile);
    EXPECT_EQ(message(folder_.string()),
              "Cannot lock \"" + lockFile + "\": Too many levels of symbolic links");
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere"));
}

} // namespace
} // namespace sorvane
