// The main window's side of the doors the other windows come in by: the
// hosts over its shared state and widgets, the settings view over its
// configuration page.
#include "catalogue/metadata/MediaWriters.h"
#include "catalogue/scan/DiskFileCheck.h"
#include "dialogs/Language.h"
#include "mainwindow/GridColumns.h"
#include "mainwindow/TFErrores.h"
#include "mainwindow/TFPrincipal.h"
#include "platform/Text.h"
#include "ui/CheckBox.h"
#include "ui/DisplayText.h"
#include "ui/StatusBar.h"
#include "ui/StringGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace sorvane {

void TFPrincipal::RangoProgreso(int minimum, int maximum) {
    PBPrincipal->setRange(minimum, maximum);
}

void TFPrincipal::Progreso(int value) {
    PBPrincipal->setValue(value);
}

void TFPrincipal::ProgresoAlPrincipio() {
    PBPrincipal->setValue(PBPrincipal->minimum());
}

void TFPrincipal::ProgresoAlFinal() {
    PBPrincipal->setValue(PBPrincipal->maximum());
}

void TFPrincipal::Estado(const std::string& text) {
    SBPrincipal->Panels(1).SetText(text);
}

std::string TFPrincipal::TextoEstado() const {
    return EngineText(SBPrincipal->Panels(1).Text());
}

void TFPrincipal::PintaEstado(const std::string& text) {
    SBPrincipal->Panels(1).SetText(text);
    SBPrincipal->repaint();
}

void TFPrincipal::AnotaError(std::string_view line) {
    FErrores->Agrega(line);
}

void TFPrincipal::LimpiaErrores() {
    FErrores->Limpia();
}

void TFPrincipal::MuestraErrores() {
    FErrores->MuestraSiHayErrores(TituloAplicacion() +
                                  QString::fromStdString(LeeTexto("M", "M_TITULO_FERRORES")));
}

MediaReaders& TFPrincipal::LectoresMedios() {
    return *Lectores;
}

QTreeWidgetItem* TFPrincipal::NodoSeleccionado() const {
    return Arbol->currentItem();
}

std::vector<TNodoArbol*> TFPrincipal::CatalogosDelArbol(QTreeWidgetItem* collection) const {
    std::vector<TNodoArbol*> catalogues;
    if (collection == nullptr) {
        for (QTreeWidgetItemIterator it(Arbol); *it; ++it)
            if (EsCatalogo(*it)) catalogues.push_back(AsNodo(*it));
        return catalogues;
    }
    // The iterator goes on past the collection's last descendant.
    for (QTreeWidgetItemIterator it(collection); *it; ++it) {
        if (*it != collection && !EsDescendiente(collection, *it)) break;
        if (EsCatalogo(*it)) catalogues.push_back(AsNodo(*it));
    }
    return catalogues;
}

TNodoArbol* TFPrincipal::AnadeColeccion(QTreeWidgetItem* parent, const QString& name) {
    auto* node = new TNodoArbol(NodeKind::Collection);
    node->setText(0, name);
    node->setIcon(0, ILIconos[kImageCollection]);
    if (parent == nullptr) {
        Arbol->addTopLevelItem(node);
    } else {
        parent->addChild(node);
        parent->setExpanded(true);
    }
    Arbol->setCurrentItem(node);
    return node;
}

FilaDirectorio TFPrincipal::FilaDirectorioActual() const {
    FilaDirectorio current;
    const int row = SGDirectorio->Row();
    if (row < 1 || row >= SGDirectorio->RowCount()) return current;
    current.row = row;
    current.kind = SGDirectorio->RowTag(row);
    current.name = SGDirectorio->Cells(kDirName, row);
    current.nameText = SGDirectorio->CellText(kDirName, row);
    current.description = SGDirectorio->CellText(kDirDescription, row);
    for (std::size_t i = 0; i < current.media.size(); ++i)
        current.media[i] = SGDirectorio->CellText(kDirDuration + static_cast<int>(i), row);
    return current;
}

void TFPrincipal::PonDescripcionFila(int row, const std::string& name, const QString& description) {
    if (row < 1 || row >= SGDirectorio->RowCount() ||
        NombreDeFila(SGDirectorio->CellView(kDirName, row), SGDirectorio->RowTag(row)) != name)
        return;
    SGDirectorio->SetCellText(kDirDescription, row, description);
}

void TFPrincipal::CargaCatalogoNuevo(const std::string& path) {
    QTreeWidgetItem* parent = CollectionPath.empty() ? nullptr : Arbol->currentItem();
    CurrentCatalogueNode = CargaFichero(path, parent);
}

void TFPrincipal::TotalesColector(const std::string& files, const std::string& size) {
    for (QLabel* label : {LColectorFicherosNumero, LColectorFicherosNumeroBuscar})
        label->setText(QString::fromStdString(text::AsUtf8(files)));
    for (QLabel* label : {LColectorSize, LColectorSizeBuscar})
        label->setText(QString::fromStdString(text::AsUtf8(size)));
}

std::optional<std::string> TFPrincipal::CabeceraCatalogo(const std::string& name) const {
    QTreeWidgetItem* node = BuscaCatalogo(QString::fromStdString(text::AsUtf8(name)));
    if (node == nullptr) return std::nullopt;
    const CatalogueLines* lines = AsNodo(node)->Lines();
    if (lines == nullptr || lines->Count() == 0) return std::nullopt;
    return std::string(lines->Line(0));
}

std::vector<std::string> TFPrincipal::FicherosCarpetaCatalogo(const std::string& catalogue,
                                                              std::string_view folder) const {
    QTreeWidgetItem* node = BuscaCatalogo(QString::fromStdString(text::AsUtf8(catalogue)));
    if (node == nullptr || AsNodo(node)->Lines() == nullptr) return {};
    std::vector<std::string> files;
    for (const std::string_view line : LineasDeCarpeta(*AsNodo(node)->Lines(), folder))
        files.emplace_back(line);
    return files;
}

void TFPrincipal::PulsacionRejilla(int x, int y) {
    MouseDownX = x;
    MouseDownY = y;
}

void TFPrincipal::OrdenaRejilla(TStringGrid& grid, int column, ClaveRejilla key,
                                const std::function<void()>& titles, QLabel* info) {
    ClaveOrden keys = &TFPrincipal::GeneraClaveTexto;
    if (key == ClaveRejilla::Nombre) keys = &TFPrincipal::GeneraClaveNombre;
    if (key == ClaveRejilla::Tamano) keys = &TFPrincipal::GeneraClaveTamano;
    if (key == ClaveRejilla::Fecha) keys = &TFPrincipal::GeneraClaveFecha;
    OrdenaColumna(grid, column, keys, titles, info);
}

LineasRejilla TFPrincipal::Lineas(RejillaConLineas grid) const {
    switch (grid) {
    case RejillaConLineas::Directorio:
        return {CBLinCatHorizontal->Checked(), CBLinCatVertical->Checked()};
    case RejillaConLineas::Resultados:
        return {CBLinBusHorizontal->Checked(), CBLinBusVertical->Checked()};
    case RejillaConLineas::Anidados:
        return {CBLinAniHorizontal->Checked(), CBLinAniVertical->Checked()};
    case RejillaConLineas::Colector:
        return {CBLinColectorHorizontal->Checked(), CBLinColectorVertical->Checked()};
    }
    return {};
}

int TFPrincipal::TamanoCluster() const {
    return ObtieneTamanoCluster(CBClusterSize->currentText());
}

bool TFPrincipal::AnimacionCrearDisco() const {
    return CBAniCrearDisco->Checked();
}

bool TFPrincipal::AnimacionCrearCarpeta() const {
    return CBAniCrearCarpeta->Checked();
}

bool TFPrincipal::SinNumeroSerie() const {
    return CBSerialNumberOff->Checked();
}

bool TFPrincipal::MostrarErroresCatalogo() const {
    return CBMostrarErroresCatalogo->Checked();
}

std::uint32_t TFPrincipal::ColorMultimedia(MediaKind kind) const {
    switch (kind) {
    case MediaKind::Bitmap:
        return BitmapColor;
    case MediaKind::Audio:
        return AudioColor;
    case MediaKind::Music:
        return MusicColor;
    case MediaKind::Video:
        return VideoColor;
    default:
        return 0;
    }
}

} // namespace sorvane
