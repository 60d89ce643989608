// The folder lock with the busy cursor.
#include "ui/WriteLock.h"

#include <QApplication>
#include <QCursor>

namespace sorvane {

std::chrono::milliseconds& WriteLockWait() {
    static std::chrono::milliseconds wait = std::chrono::seconds(5);
    return wait;
}

std::unique_ptr<TFolderLock> LockForWrite(const std::string& folder) {
    bool cursorShown = false;
    FolderLockWait wait;
    wait.limit = WriteLockWait();
    wait.onWait = [&cursorShown] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorShown = true;
    };
    struct CursorBack {
        bool& shown;
        ~CursorBack() {
            if (shown) QApplication::restoreOverrideCursor();
        }
    } back{cursorShown};
    return std::make_unique<TFolderLock>(folder, wait);
}

std::unique_ptr<TFolderLock> LockFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return LockForWrite(".");
    return LockForWrite(slash == 0 ? "/" : path.substr(0, slash));
}

} // namespace sorvane
