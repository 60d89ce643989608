// Qt's translations, switched with the program's language.
#include "dialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace sorvane {

bool InstalaTraduccionesQt(const QString& language) {
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (language == "en") return false;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the widgets' texts; "qt" is the catalogue that loads it too.
    if (!translator->load("qtbase_" + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        !translator->load("qt_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace sorvane
