#include "ProgramStop.h"

#include "MessageBox.h"

#include <QCoreApplication>

TProgramStop::~TProgramStop() {
    if (FRequested) {
        EndMessageBoxes(false);
    }
}

// QCoreApplication::quit() would do nothing before the main event loop runs, and a box's
// loop would go on; exit() ends every loop of the thread, running or nested.
void TProgramStop::Request() {
    FRequested = true;
    EndMessageBoxes();
    QCoreApplication::exit(0);
}
