#include "TrendsApplication.h"

#include <QIcon>

TTrendsApplication::TTrendsApplication(int& Argc, char** Argv) : TApplication(Argc, Argv) {
    // Lets a Wayland desktop match the window to its menu entry and icon.
    setDesktopFileName(QStringLiteral("rxp4417-trends"));
    // The menu entry's icon, from the icon theme where the package put it.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("rxp4417-trends")));
}
