// What the collection and catalogue dialogs and the nested-entries viewer
// take from the main window, beyond what every window takes (WindowHost): the
// nodes of its tree and the operations that edit it, the current row of its
// directory grid, and its status text. The main window implements it and
// hands it over when the standing windows are made, so those dialogs never
// include its header nor touch its controls.
#pragma once

#include "doors/WindowHost.h"

#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QTreeWidgetItem;

namespace sorvane {

struct DateTime;
class TNodoArbol;
class TRadioGroup;

// What a row of the directory grid lists.
enum DirectoryRowKind : int {
    kRowEmpty = 0,
    kRowCollection, // a collection of a collection listing
    kRowFolder,
    kRowFile,
    kRowCatalogue, // a catalogue of a collection listing
};

// The mark after the name of a folder, collection or catalogue row, as the
// user reads paths; the catalogue's own lines end a folder with "\".
constexpr char kFolderMark = '/';

// The name of a directory row as the catalogue stores it: a folder row's
// trailing mark becomes "\"; a file's name is its cell as it stands.
inline std::string NombreDeFila(std::string_view cell, int kind) {
    std::string name(cell);
    if (kind != kRowFile && !name.empty() && name.back() == kFolderMark) name.back() = '\\';
    return name;
}

// Node image indexes of the tree.
enum NodeImage : int {
    kImageOpenFolder = 0,
    kImageCollection = 1,
    kImageOtherDisk = 15,
    kImageClosedFolder = 16,
};

// The current row of the directory grid as the dialogs read it.
struct FilaDirectorio {
    int row = 0; // 0 when the grid lists nothing
    int kind = kRowEmpty;
    std::string name; // the name cell's bytes
    QString nameText; // the name cell as shown
    QString description;
    // Duration, resolution, quality, channels, year, track and genre.
    std::array<QString, 7> media;
};

class DialogHost : public virtual WindowHost {
public:
    // What the directory grid shows: the catalogue (CurrentCatalogueNode), the
    // folder's line in it (CurrentLineIndex) and its path (CurrentFolderPath).
    virtual TNodoArbol* NodoCatalogoActual() const = 0;
    virtual long long LineaCarpetaActual() const = 0;
    virtual const std::string& RutaCarpetaActual() const = 0;
    // The grid's current row (SGDirectorio.Row).
    virtual FilaDirectorio FilaDirectorioActual() const = 0;
    // Writes `description` into the description cell of row `row` when that
    // row still lists the entry `name` (as NombreDeFila gives it); nothing
    // otherwise.
    virtual void PonDescripcionFila(int row, const std::string& name,
                                    const QString& description) = 0;

    // The text of the status bar's panel 1 (as UTF-8), and a text put there
    // and painted at once, for a step that keeps the event loop waiting.
    virtual std::string TextoEstado() const = 0;
    virtual void PintaEstado(const std::string& text) = 0;

    // The tree's nodes and what edits them. The selected node (Arbol's
    // current item); null when none is.
    virtual QTreeWidgetItem* NodoSeleccionado() const = 0;
    // The catalogue nodes in tree order: those below `collection`, or all of
    // the tree for none.
    virtual std::vector<TNodoArbol*> CatalogosDelArbol(QTreeWidgetItem* collection) const = 0;
    // A new collection node named `name` below `parent` (expanded), or at the
    // top level for none, made the selected node.
    virtual TNodoArbol* AnadeColeccion(QTreeWidgetItem* parent, const QString& name) = 0;
    virtual bool EsColeccion(QTreeWidgetItem* node) const = 0;
    virtual bool EsCatalogo(QTreeWidgetItem* node) const = 0;
    virtual bool EsDescendiente(QTreeWidgetItem* ancestor, QTreeWidgetItem* node) const = 0;
    virtual std::string CarpetaDeNodo(QTreeWidgetItem* node) const = 0;
    virtual std::string FicheroDeCatalogo(QTreeWidgetItem* node) const = 0;
    virtual bool CatalogoIntacto(QTreeWidgetItem* node) = 0;
    virtual void RecuerdaIdentidad(QTreeWidgetItem* node) = 0;
    virtual void AsignaIconoDisco(QTreeWidgetItem* node, char code) = 0;
    virtual void MarcaTipoDisco(std::string_view header, TRadioGroup& group) const = 0;
    virtual void OrdenaArbol() = 0;
    virtual void ArbolChange(QTreeWidgetItem* node) = 0;

    // The nested-entries grid: its titles, its dates, and the archive opened
    // on the desktop.
    virtual void AsignaTitulosAnidados() = 0;
    virtual std::string TextoFechaUtf8(const DateTime& value, bool withTime) const = 0;
    virtual void SBAbrirTriple(QObject* sender) = 0;

protected:
    ~DialogHost() = default;
};

} // namespace sorvane
