// What the cataloguing windows take from the main window, beyond what every
// window takes (WindowHost). The main window implements it
// and hands it over when the standing windows are made, so those windows never
// include its header.
#pragma once

#include "catalogue/format/LineBuilders.h"
#include "doors/WindowHost.h"

#include <cstdint>
#include <string>

namespace sorvane {

struct MediaReaders;

class CataloguingHost : public virtual WindowHost {
public:
    // What the cataloguing window is open for (CatalogueRunMode): "DISCO",
    // "CARPETA", or "RDISCO" and "RCARPETA" for a re-catalogue.
    virtual const std::string& ModoCatalogo() const = 0;

    // What a scan reads with: the line switches, the metadata readers, and the
    // listing of a catalogued archive for the window that runs.
    virtual OpcionesLinea OpcionesLineaActuales() const = 0;
    virtual MediaReaders& LectoresMedios() = 0;
    virtual std::string MontaArx(const std::string& path) = 0;

    // The duplicate check beside the loaded headers: whether the selected
    // collection's folder already holds a catalogue of that name.
    virtual bool ExisteCatalogo(const std::string& name) const = 0;

    // Where a new catalogue is saved, below the catalogue root: the selected
    // collection's path ("Music\Live", empty at the top) and, in a
    // re-catalogue, the file its scan writes (RecatalogueFile).
    virtual const std::string& RutaColeccion() const = 0;
    virtual const std::string& FicheroRecatalogo() const = 0;
    // Loads a saved new catalogue into the tree below the selected collection
    // (CargaFichero) and makes it the catalogue to show.
    virtual void CargaCatalogoNuevo(const std::string& path) = 0;
    // The counts in the status bar's panel 0.
    virtual void ActualizaContadores() = 0;

    // The folder picker's answer (SelectedFolder), in catalogue form.
    virtual const std::string& CarpetaElegida() const = 0;
    virtual void PonCarpetaElegida(const std::string& folder) = 0;
    // The byte total of the last folder scan (FolderScanBytes).
    virtual void PonBytesCarpeta(std::uint64_t bytes) = 0;

protected:
    ~CataloguingHost() = default;
};

} // namespace sorvane
