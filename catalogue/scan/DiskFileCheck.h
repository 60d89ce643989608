// A catalogued file against the file on its disk now: the catalogue's line
// found by folder and name, and its size and modification time compared with
// the file's, as the scan would have written them.
#pragma once

#include "catalogue/format/CatalogueLines.h"
#include "platform/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// What a file's catalogue line says and what the disk holds.
struct TComparacionFichero {
    std::uint64_t catalogueSize = 0;
    DateTime catalogueModified;
    std::uint64_t diskSize = 0; // as the line would store it (capped)
    DateTime diskModified;      // local time, DOS precision
    bool same = true;           // both size and modification time agree
};

// The file lines of the folder `folder` ("\", "\a\b" or "\a\b\") of a
// catalogue's lines, in their order; empty when the catalogue has no such folder.
std::vector<std::string_view> LineasDeCarpeta(const CatalogueLines& lines, std::string_view folder);

// The file line named `name` in the folder `folder` of a catalogue's lines;
// none when the catalogue has no such line.
std::optional<std::string_view> LineaDeFichero(const CatalogueLines& lines, std::string_view folder,
                                               std::string_view name);

// Compares a file line with the file at `hostPath` (a symbolic link is taken
// as itself, as the walk lists it). None when the file cannot be read: the
// caller's handling of a missing file follows. A line whose fields cannot be
// read raises the format error.
std::optional<TComparacionFichero> ComparaConDisco(std::string_view fileLine,
                                                   const std::string& hostPath);

} // namespace sorvane
