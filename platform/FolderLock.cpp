// POSIX implementation of the folder lock. The lock is tried without blocking
// and tried again every few milliseconds up to its limit, rather than waited
// for with F_OFD_SETLKW: a blocking wait could only be cut short by a signal,
// and a wait that gives up with a clear message is what the user needs.
#include "platform/FolderLock.h"

#include <algorithm>
#include <cerrno>
#include <compare>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace sorvane {
namespace {

// The locks this process holds, by the lock file's device and inode: the
// descriptor that holds it and how many holders share it.
// A forked child finds its parent's entries here but holds none of them: the
// process id is part of the key.
struct HeldLock {
    int fd = -1;
    int holders = 0;
};
struct LockKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    pid_t process = 0;
    auto operator<=>(const LockKey&) const = default;
};

std::mutex& HeldMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<LockKey, HeldLock>& Held() {
    static std::map<LockKey, HeldLock> held;
    return held;
}

[[noreturn]] void Fail(const std::string& path, int error) {
    throw EInOutError("Cannot lock \"" + path + "\": " + std::strerror(error));
}

// Opens (making it when missing) the lock file; never follows a link and never
// blocks on a FIFO put in its place.
int OpenLockFile(const std::string& path, struct stat& info) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                    0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(path, errno);
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw EInOutError("Cannot lock \"" + path + "\": not a regular file");
    }
    return fd;
}

// One try of the exclusive lock of the whole file: true when taken, false
// when another open file description holds it.
bool TryLock(int fd, const std::string& path) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        Fail(path, errno);
    }
}

// True when `path` still names the file `fd` is open on: a lock file removed
// or replaced while we waited locks nothing the next copy would see.
bool StillNamed(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

std::string TFolderLock::LockFileOf(const std::string& folder) {
    std::string path = folder.empty() ? std::string(".") : folder;
    if (path.back() != '/') path.push_back('/');
    return path + std::string(kFileName);
}

TFolderLock::TFolderLock(const std::string& folder, const FolderLockWait& wait) {
    const std::string path = LockFileOf(folder);
    const auto deadline = std::chrono::steady_clock::now() + wait.limit;
    auto pause = std::chrono::milliseconds(1);
    bool waited = false;
    for (;;) {
        struct stat info {};
        const int fd = OpenLockFile(path, info);
        const LockKey key{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino), ::getpid()};
        {
            const std::lock_guard<std::mutex> guard(HeldMutex());
            const auto held = Held().find(key);
            if (held != Held().end()) {
                ::close(fd);
                ++held->second.holders;
                device_ = key.device;
                inode_ = key.inode;
                return;
            }
        }
        bool taken = false;
        try {
            taken = TryLock(fd, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (taken && StillNamed(fd, path)) {
            const std::lock_guard<std::mutex> guard(HeldMutex());
            Held()[key] = HeldLock{fd, 1};
            device_ = key.device;
            inode_ = key.inode;
            return;
        }
        ::close(fd);
        if (taken) continue; // the file was replaced: lock the one named now
        if (!waited && wait.onWait) wait.onWait();
        waited = true;
        if (std::chrono::steady_clock::now() >= deadline)
            throw EFolderBusy("Cannot lock \"" + path + "\": another program holds it");
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(4));
    }
}

TFolderLock::~TFolderLock() {
    const std::lock_guard<std::mutex> guard(HeldMutex());
    const auto held = Held().find({device_, inode_, ::getpid()});
    if (held == Held().end() || --held->second.holders > 0) return;
    // Closing the only descriptor of the open file description releases the lock.
    ::close(held->second.fd);
    Held().erase(held);
}

} // namespace sorvane
