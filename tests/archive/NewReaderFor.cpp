// A fresh extracting reader for an archive kind.
#include "tests/archive/NewReaderFor.h"

#include "archive/ace/arxUnAce.h"
#include "archive/arxFamilies.h"

namespace sorvane::test {

std::unique_ptr<TUnBase> NewReaderFor(TArcType type, const std::string& aceModule) {
    std::unique_ptr<TUnBase> reader = CreateArxonReader(type);
    if (auto* ace = dynamic_cast<TUnACE*>(reader.get()); ace != nullptr)
        ace->ModuleFile = aceModule;
    return reader;
}

} // namespace sorvane::test
