// Creation of the standing windows, which live from start to exit.
#pragma once

#include "mainwindow/TFPrincipal.h"

namespace sorvane {

// Creates the fifteen standing windows in their fixed order and sets the
// global pointer of each; the message window reports slot exceptions.
void CreaVentanas();
// Destroys them in the reverse order.
void LiberaVentanas();
// Shows the main window, which runs the start-up, and then the message loop
// until it closes; gives the loop's result. A start-up that ended the program
// (no English language file) gives 1 at once: the loop never starts, so no
// empty main window stays open.
int EjecutaPrograma();

} // namespace sorvane
