// What every window that comes in by a door takes from the main window: its
// settings, the busy flag, the scan lines, the message, error and status
// texts, the progress bar, the catalogue root and the header click of a grid.
// The dialog host, the cataloguing host and the collector host derive from it,
// so each of these is declared once.
#pragma once

#include "catalogue/format/CatalogueLines.h"
#include "platform/FolderLock.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace sorvane {

class SettingsView;
class TStringGrid;
struct TGridMouseEvent;

// The sort keys a grid column takes (GeneraClaveTexto, GeneraClaveNombre,
// GeneraClaveTamano, GeneraClaveFecha).
enum class ClaveRejilla { Texto, Nombre, Tamano, Fecha };

class WindowHost {
public:
    // The settings the windows read.
    virtual const SettingsView& Ajustes() const = 0;

    // A long operation runs (BusyFlag): no second one may start.
    virtual bool Ocupado() const = 0;
    virtual void PonOcupado(bool busy) = 0;
    // The lines of the scan in progress, or of any other long operation that
    // fills them (ScanBuffer).
    virtual CatalogueLines& LineasEscaneo() = 0;

    // The message window.
    virtual void MuestraMensaje(const std::string& text) = 0;
    // The error window: one line more, none, and shown (titled) when it holds any.
    virtual void AnotaError(std::string_view line) = 0;
    virtual void LimpiaErrores() = 0;
    virtual void MuestraErrores() = 0;

    // The main window's progress bar and the text of its status bar's panel 1.
    virtual void RangoProgreso(int minimum, int maximum) = 0;
    virtual void Progreso(int value) = 0;
    virtual void ProgresoAlPrincipio() = 0;
    virtual void ProgresoAlFinal() = 0;
    virtual void Estado(const std::string& text) = 0;

    // The catalogue root (BaseFolder, ending in "/"), and its lock, held from
    // the check of a catalogue's file to the last step of its write; nothing,
    // after a message saying that nothing was written, when it cannot be had.
    virtual const std::string& CarpetaRaiz() const = 0;
    virtual std::unique_ptr<TFolderLock> BloqueaRaiz() = 0;
    // The headers of the loaded catalogues, for the duplicate checks.
    virtual std::vector<std::string_view> CabecerasCargadas() const = 0;

    // The header click of a grid: where the mouse was pressed (MouseDownX,
    // MouseDownY), the tests every header click makes (EsClickTitulo), and the
    // sort by `column` under the busy flag, `titles` writing the titles again
    // and the summary going to `info` when the grid has one (OrdenaColumna).
    virtual void PulsacionRejilla(int x, int y) = 0;
    virtual bool EsClickTitulo(const TStringGrid& grid, const TGridMouseEvent& event,
                               bool fromWindow) const = 0;
    virtual void OrdenaRejilla(TStringGrid& grid, int column, ClaveRejilla key,
                               const std::function<void()>& titles, QLabel* info = nullptr) = 0;

protected:
    ~WindowHost() = default;
};

} // namespace sorvane
