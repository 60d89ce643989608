// The program body: the application, its title, the standing windows in their
// order, and the message loop until the main window closes.
#include "app/StandingWindows.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Sorvane");
    sorvane::CreaVentanas();
    const int result = sorvane::EjecutaPrograma();
    sorvane::LiberaVentanas();
    return result;
}
