// Qt's own texts (the file dialogs' "Look in", "File name", "Files of type",
// the standard buttons' defaults) in the program's language, from the
// translations Debian ships with Qt (qt6-translations-l10n).
#pragma once

#include <QString>

namespace sorvane {

// Installs Qt's translation for `language` ("es") on the application, in place
// of the one installed before; "en" or a language without a translation file
// leaves Qt's own English. True when a translation was installed.
bool InstalaTraduccionesQt(const QString& language);

} // namespace sorvane
