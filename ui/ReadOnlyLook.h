// Edit boxes that show a value the user changes elsewhere (a chooser button
// beside them): read-only, and drawn on the window's colour so they do not
// look as if they took typing.
#pragma once

class QLineEdit;

namespace sorvane {

// Makes `edit` read-only and paints its background in the window colour of
// every colour group; it still takes the focus, so its text can be selected.
void PonAspectoSoloLectura(QLineEdit& edit);

} // namespace sorvane
