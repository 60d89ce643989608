#include "tests/TestEnvironment.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace sorvane::testing {

namespace {

// The settings folder of this program, removed at its end by the process
// that made it (a forked child that ends leaves it alone).
class OwnConfigFolder {
public:
    OwnConfigFolder() {
        const char* temp = std::getenv("TMPDIR");
        std::string folder = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") +
                             "/sorvane-test-config-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) return;
        folder_ = folder;
        owner_ = ::getpid();
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    OwnConfigFolder(const OwnConfigFolder&) = delete;
    OwnConfigFolder& operator=(const OwnConfigFolder&) = delete;
    ~OwnConfigFolder() {
        if (folder_.empty() || ::getpid() != owner_) return;
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

private:
    std::string folder_;
    pid_t owner_ = 0;
};

} // namespace

void PrepareTestEnvironment() {
    ::setenv("LC_ALL", "C", 1);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform == nullptr || *platform == '\0')
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static OwnConfigFolder config;
}

} // namespace sorvane::testing
