// The drive combo box over the platform's drive map; each item keeps its
// letter, its volume, its folder and its label text as its data.
#include "ui/DriveComboBox.h"

#include "ui/DisplayText.h"
#include "ui/SlotBarrier.h"

#include <QSignalBlocker>
#include <utility>

namespace sorvane {

namespace {

char UpperLetter(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

enum ItemRole : int {
    kRoleLetter = Qt::UserRole,
    kRoleVolume,
    kRoleFolder,
    kRoleLabelText,
};

QString LabelOf(const DriveMap& drives, const Drive& drive) {
    const std::optional<VolumeInfo> volume = drives.Volume(drive.letter);
    return volume && !volume->label.empty() ? DisplayText(volume->label) : QString();
}

// "F: /media/ana/USB STICK (USB STICK)", or "C: /" without a label.
QString ItemText(const Drive& drive, const QString& label) {
    QString text =
        QString(QLatin1Char(drive.letter)) + QStringLiteral(": ") + DisplayText(drive.folder);
    if (!label.isEmpty()) text += QStringLiteral(" (") + label + QLatin1Char(')');
    return text;
}

// "F: [USB STICK]", or "C:" without a label.
QString LabelText(const Drive& drive, const QString& label) {
    QString text = QString(QLatin1Char(drive.letter)) + QLatin1Char(':');
    if (!label.isEmpty()) text += QStringLiteral(" [") + label + QLatin1Char(']');
    return text;
}

} // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent) : TDriveComboBox(std::nullopt, parent) {}

TDriveComboBox::TDriveComboBox(DriveRoots roots, QWidget* parent)
    : TDriveComboBox(std::optional<DriveRoots>(std::move(roots)), parent) {}

TDriveComboBox::TDriveComboBox(std::optional<DriveRoots> roots, QWidget* parent)
    : QComboBox(parent), roots_(std::move(roots)) {
    setEditable(false);
    Fill(DriveMap::Read(roots_ ? *roots_ : LiveDriveRoots()));
    Take(currentIndex());
    connect(this, &QComboBox::currentIndexChanged, this, [this] { Follow(); });
}

int TDriveComboBox::IndexOf(char letter) const {
    return findData(static_cast<int>(static_cast<unsigned char>(UpperLetter(letter))), kRoleLetter);
}

QString TDriveComboBox::LabelText() const {
    const int index = currentIndex();
    return index >= 0 ? itemData(index, kRoleLabelText).toString() : QString();
}

void TDriveComboBox::Take(int index) {
    drive_ = index >= 0 ? static_cast<char>(itemData(index, kRoleLetter).toInt()) : ' ';
    // Folders and volumes are kept as the file system's bytes, which need not be UTF-8.
    volume_ = index >= 0 ? itemData(index, kRoleVolume).toByteArray().toStdString() : std::string();
    folder_ = index >= 0 ? itemData(index, kRoleFolder).toByteArray().toStdString() : std::string();
}

bool TDriveComboBox::SetDrive(char letter) {
    const int index = IndexOf(letter);
    if (index < 0) return false;
    setCurrentIndex(index); // Follow runs OnChange when the drive changes
    return true;
}

bool TDriveComboBox::Refresh() {
    const DriveMap drives = DriveMap::Read(roots_ ? *roots_ : LiveDriveRoots());
    int kept = -1;
    {
        // The items go and come back: no handler runs for the steps between.
        const QSignalBlocker quiet(this);
        Fill(drives);
        kept = findData(QByteArray::fromStdString(volume_), kRoleVolume);
        setCurrentIndex(kept >= 0 ? kept : (count() > 0 ? 0 : -1));
    }
    const bool gone = kept < 0 && !volume_.empty();
    Follow();
    return !gone;
}

void TDriveComboBox::Fill(const DriveMap& drives) {
    clear();
    for (const sorvane::Drive& drive : drives.Drives()) {
        const QString label = LabelOf(drives, drive);
        addItem(ItemText(drive, label));
        const int item = count() - 1;
        setItemData(item, static_cast<int>(static_cast<unsigned char>(drive.letter)), kRoleLetter);
        setItemData(item, QByteArray::fromStdString(drive.volume), kRoleVolume);
        setItemData(item, QByteArray::fromStdString(drive.folder), kRoleFolder);
        setItemData(item, sorvane::LabelText(drive, label), kRoleLabelText);
    }
}

void TDriveComboBox::Follow() {
    const char before = drive_;
    const std::string volume = volume_;
    Take(currentIndex());
    if (drive_ == before && volume_ == volume) return;
    Fire(OnChange);
}

bool RefrescaUnidades(TDriveComboBox& box) {
    return box.Refresh();
}

} // namespace sorvane
