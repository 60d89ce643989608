// The tar family: its kind, walk and reader. Tar has no signature at a fixed
// place; detection tests the checksum of the first header block instead (see
// TRegisterArxon and TarChecksumOk).
#include "archive/tar/arxTarFamily.h"

#include "archive/tar/arxDirTar.h"
#include "archive/tar/arxUnTar.h"

namespace sorvane {

namespace {

constexpr TArxKind kTarKinds[] = {{atTar, &MakeWalk<TTarWalk>, 0}};
constexpr TArxReaderFactory kTarReaders[] = {&MakeReader<TUnTar>};

} // namespace

constinit const TArxFamily kTarFamily{.Folder = "tar", .Kinds = kTarKinds, .Readers = kTarReaders};

} // namespace sorvane
