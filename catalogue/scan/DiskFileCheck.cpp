// The catalogued file against the file on the disk.
#include "catalogue/scan/DiskFileCheck.h"

#include "catalogue/format/CatalogueLine.h"
#include "catalogue/format/NumberCode.h"
#include "platform/FileScan.h"
#include "platform/Files.h"

#include <algorithm>

namespace sorvane {
namespace {

// "\a\b\" and "\a\b" name one folder; "\" stays.
std::string_view WithoutTrailingBackslash(std::string_view folder) {
    while (folder.size() > 1 && folder.back() == '\\')
        folder.remove_suffix(1);
    return folder;
}

// The moment as the scan stores it: local time to DOS precision; a time with
// no DOS form is stored as 1980-01-01.
DateTime StoredDate(std::int64_t unixSeconds) {
    const std::optional<DateTime> local = FileTimeToLocalDateTime(unixSeconds);
    const std::optional<std::uint32_t> dos = local ? DateTimeToDosDate(*local) : std::nullopt;
    return dos ? DosDateFields(*dos) : DateTime{};
}

} // namespace

std::vector<std::string_view> LineasDeCarpeta(const CatalogueLines& lines,
                                              std::string_view folder) {
    const std::string_view wanted = WithoutTrailingBackslash(folder);
    std::vector<std::string_view> files;
    bool inFolder = false;
    for (std::size_t i = 1; i < lines.Count(); ++i) {
        const std::string_view line = lines.Line(i);
        if (EsLineaCarpeta(line)) {
            if (inFolder) break; // a folder's files come right after its line
            inFolder = WithoutTrailingBackslash(DameCarpetaRuta(line)) == wanted;
        } else if (inFolder) {
            files.push_back(line);
        }
    }
    return files;
}

std::optional<std::string_view> LineaDeFichero(const CatalogueLines& lines, std::string_view folder,
                                               std::string_view name) {
    for (const std::string_view line : LineasDeCarpeta(lines, folder))
        if (DameFicheroNombre(line) == name) return line;
    return std::nullopt;
}

std::optional<TComparacionFichero> ComparaConDisco(std::string_view fileLine,
                                                   const std::string& hostPath) {
    EntryFacts facts;
    std::string error;
    if (hostPath.empty() || !ReadEntryFactsNoFollow(hostPath, facts, error)) return std::nullopt;
    TComparacionFichero result;
    result.catalogueSize = DameFicheroTamano(fileLine);
    result.catalogueModified = DameFicheroModificado(fileLine);
    result.diskSize = std::min(facts.size, kLargestStoredSize);
    result.diskModified = StoredDate(facts.modified);
    result.same =
        result.catalogueSize == result.diskSize && result.catalogueModified == result.diskModified;
    return result;
}

} // namespace sorvane
