// The read-only look of an edit box.
#include "ui/ReadOnlyLook.h"

#include <QLineEdit>
#include <QPalette>

namespace sorvane {

void PonAspectoSoloLectura(QLineEdit& edit) {
    edit.setReadOnly(true);
    QPalette palette = edit.palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    edit.setPalette(palette);
}

} // namespace sorvane
