#include "ConsoleApplication.h"

TConsoleApplication::TConsoleApplication(int& Argc, char** Argv) : QCoreApplication(Argc, Argv) {}

void TConsoleApplication::HandleFailure(const std::exception& Failure) noexcept {
    if (OnEscaped) {
        OnEscaped(Failure.what());
    }
}

bool TConsoleApplication::notify(QObject* Receiver, QEvent* Event) {
    bool handled = true;
    CatchAtQtBoundary([&] { handled = QCoreApplication::notify(Receiver, Event); });
    return handled;
}
