// The lock that keeps the writes of two copies of the program to one folder
// apart: an open-file-description lock (fcntl F_OFD_SETLK) on the hidden file
// ".sorvane.lock" in that folder, made when missing and never removed.
#pragma once

#include "platform/Files.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace sorvane {

// The lock is held by another copy and was not given up within the wait.
class EFolderBusy : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// How long a lock is waited for, and what runs when the wait begins (the busy cursor).
struct FolderLockWait {
    std::chrono::milliseconds limit{std::chrono::seconds(5)};
    // Called once, when the first try finds the lock held by another copy.
    std::function<void()> onWait;
};

class TFolderLock {
public:
    static constexpr std::string_view kFileName = ".sorvane.lock";

    // Takes the lock of `folder` (a native path, with or without its closing
    // "/"), waiting while another process holds it. Raises EInOutError naming
    // the lock file with the system's reason when it cannot be made or opened
    // (a read-only folder), EFolderBusy when the wait passes its limit. A
    // second lock of the same folder in the same process shares the first one,
    // so a write that holds it may call another that takes it again.
    explicit TFolderLock(const std::string& folder, const FolderLockWait& wait = {});
    // Releases the lock when no other holder of this process shares it.
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    // The lock file's path for `folder`.
    static std::string LockFileOf(const std::string& folder);

private:
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

} // namespace sorvane
