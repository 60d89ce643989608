// TDriveComboBox: a combo box of the drive letters, one item per lettered drive
// with its folder and label ("F: /media/ana/USB STICK (USB STICK)", "C: /"),
// and the refresh that re-reads the list after drives come and go. What is
// chosen is the volume: a refresh keeps it whatever letter it has.
#pragma once

#include "platform/Drives.h"

#include <QComboBox>
#include <functional>
#include <optional>

namespace sorvane {

class TDriveComboBox : public QComboBox {
    Q_OBJECT

public:
    // Over the live machine: mountinfo and SORVANE_DRIVES are read again at
    // every refresh. The list is read once here, and the first drive selected.
    explicit TDriveComboBox(QWidget* parent = nullptr);
    // Over fixed roots (fixtures in tests).
    explicit TDriveComboBox(DriveRoots roots, QWidget* parent = nullptr);

    // The selected drive letter, upper case; " " while the box lists no drive.
    char Drive() const { return drive_; }
    // Selects the drive of a letter (either case). False, and nothing changes,
    // when the box does not list that letter.
    bool SetDrive(char letter);

    // The item of a letter (either case); -1 when the box does not list it.
    int IndexOf(char letter) const;

    // The chosen volume (Drive::volume) and its folder, as the list last read
    // them; empty while the box lists no drive.
    const std::string& Volume() const { return volume_; }
    const std::string& Folder() const { return folder_; }
    // The chosen item in the form "F: [USB STICK]" ("C:" without a label), from
    // which the cataloguing windows take the label.
    QString LabelText() const;

    // Re-reads the drive list and selects the volume selected before when it
    // is still there, else the first drive. False when a volume was selected
    // and is gone.
    bool Refresh();

    // Runs when the selected drive changes: picked by the user, set from code
    // or lost in a refresh. A refresh that keeps the drive does not run it.
    std::function<void()> OnChange;

private:
    TDriveComboBox(std::optional<DriveRoots> roots, QWidget* parent);
    void Fill(const DriveMap& drives);
    void Follow();
    // Takes the letter, volume and folder of an item (-1: none).
    void Take(int index);

    std::optional<DriveRoots> roots_; // none: the live machine
    char drive_ = ' ';
    std::string volume_;
    std::string folder_;
};

// Re-reads the drive list of a drive combo box and selects the volume it had
// before (the first drive when that one is gone); false when it is gone.
bool RefrescaUnidades(TDriveComboBox& box);

} // namespace sorvane
