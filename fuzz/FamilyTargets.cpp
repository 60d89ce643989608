// Checks the fuzz entry points named on the command line (the list of
// fuzz/CMakeLists.txt) against the table of archive families: every family
// with a reader has its whole-archive entry point "<folder>_extract", every
// such entry point has its family, and "listing" runs the walks of all of
// them. The list stays in CMake, which cannot read the C++ table.
#include "archive/arxFamilies.h"

#include <cstdio>
#include <set>
#include <string>

int main(int argc, char** argv) {
    const std::string suffix = "_extract";
    std::set<std::string> listed(argv + 1, argv + argc);
    std::set<std::string> wanted{"listing"};
    for (const sorvane::TArxFamily* family : sorvane::ArxFamilies()) {
        if (!family->Readers.empty()) wanted.insert(std::string(family->Folder) + suffix);
    }
    int faults = 0;
    for (const std::string& name : wanted) {
        if (listed.count(name) == 0) {
            std::printf("no fuzz entry point %s for its archive family\n", name.c_str());
            ++faults;
        }
    }
    for (const std::string& name : listed) {
        const bool wholeArchive = name.size() > suffix.size() && name.ends_with(suffix);
        if (wholeArchive && wanted.count(name) == 0) {
            std::printf("fuzz entry point %s has no archive family with a reader\n", name.c_str());
            ++faults;
        }
    }
    return faults == 0 ? 0 : 1;
}
