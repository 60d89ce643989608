// The folder lock taken by a window around a write (platform/FolderLock.h),
// with the busy cursor shown while another copy of the program holds it.
#pragma once

#include "platform/FolderLock.h"

#include <memory>
#include <string>

namespace sorvane {

// How long a window waits for the lock before it gives up: 5 seconds (tests
// shorten it).
std::chrono::milliseconds& WriteLockWait();

// Takes the lock of `folder`; raises what TFolderLock raises (EFolderBusy after
// WriteLockWait(), EInOutError when the lock file cannot be made).
std::unique_ptr<TFolderLock> LockForWrite(const std::string& folder);
// The same for the folder that holds the file `path`.
std::unique_ptr<TFolderLock> LockFolderOf(const std::string& path);

} // namespace sorvane
