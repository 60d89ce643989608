// What the collector takes from the main window, beyond what every window takes
// (WindowHost): the totals it shows there, the loaded catalogues it checks
// collected files against, its grid's titles and the help file. The main
// window implements it and hands it over when the standing windows are made,
// so the collector never includes its header.
#pragma once

#include "doors/WindowHost.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct TComparacionFichero;

class CollectorHost : public virtual WindowHost {
public:
    // The collector's file count and estimated size, shown in the main
    // window's collector groups of the catalogue and the search pages.
    virtual void TotalesColector(const std::string& files, const std::string& size) = 0;
    // Line 0 of the first loaded catalogue named `name`; none when no
    // catalogue of that name is loaded with lines.
    virtual std::optional<std::string> CabeceraCatalogo(const std::string& name) const = 0;
    // The file lines of the folder `folder` ("\", "\a\b" or "\a\b\") of the
    // first loaded catalogue named `catalogue`; empty when there are none.
    virtual std::vector<std::string> FicherosCarpetaCatalogo(const std::string& catalogue,
                                                             std::string_view folder) const = 0;
    // Names the file at `path` with its size and date and those of its
    // catalogue line, which differ, and asks whether to go on ("Copy it
    // anyway?" when `copying`, else "Open it anyway?"); true to go on.
    virtual bool PreguntaFicheroDistinto(const TComparacionFichero& comparison,
                                         const std::string& path, bool copying) = 0;
    // The collector grid's titles (columns 1-17) in the current language.
    virtual void AsignaTitulosColector() = 0;
    // The help file at topic `context`.
    virtual void AbreAyuda(int context) = 0;

protected:
    ~CollectorHost() = default;
};

} // namespace sorvane
