// Paths between this machine and catalogues: a catalogue path is a drive
// letter, ":" and the path below the folder the letter stands for, with "\"
// separators; a "\" inside a Linux name is stored as "/".
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// "E:\Music\Live" for "/media/usb/Music/Live" when E stands for /media/usb;
// "E:\" for the folder of E itself. Empty when no letter holds the path.
std::string ToCataloguePath(std::string_view hostPath);

// The host path of a catalogue path ("E:\Music\" gives "/media/usb/Music/");
// empty when the letter stands for no folder.
std::string ToHostPath(std::string_view cataloguePath);

// A catalogue path as the user is shown it: as Linux writes it ("/srv/photos"
// for "C:\srv\photos") when its letter stands for a folder here, else with its
// separators shown ("X:/Music/" for the medium of a letter this machine lacks).
std::string ShownPath(std::string_view cataloguePath);

// A path inside a catalogue as the user reads it ("\docs\deep" gives
// "/docs/deep", "sub\beta.txt" gives "sub/beta.txt"): each "\" separator becomes
// "/", and a "/" (a "\" of a Linux name) becomes "\" again. One byte for one,
// so positions inside the text keep their meaning.
std::string ShownCataloguePath(std::string_view cataloguePath);

// The stored form of a path shown by ShownCataloguePath (the same exchange).
std::string StoredCataloguePath(std::string_view shownPath);

// A name of the file system in catalogue form ("\" becomes "/"), and back.
std::string NameToCatalogue(std::string_view hostName);
std::string NameToHost(std::string_view catalogueName);

} // namespace sorvane
