#include "TrendsApplication.h"

#include <QCoreApplication>
#include <QIcon>

#include <utility>

TTrendsApplication::TTrendsApplication(int& Argc, char** Argv) : TApplication(Argc, Argv) {
    // Lets a Wayland desktop match the window to its menu entry and icon.
    setDesktopFileName(QStringLiteral("rxp4417-trends"));
    // The menu entry's icon, from the icon theme where the package put it.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("rxp4417-trends")));
}

void TTrendsApplication::ExpectLostReport() {
    if (auto* application = dynamic_cast<TTrendsApplication*>(QCoreApplication::instance())) {
        application->FLostReportExpected = true;
    }
}

void TTrendsApplication::HandleFailure(const std::exception& Failure) noexcept {
    if (std::exchange(FLostReportExpected, false)) {
        return;
    }
    TApplication::HandleFailure(Failure);
}
