#include "DecodeApplication.h"

TDecodeApplication::TDecodeApplication(int& Argc, char** Argv) : QCoreApplication(Argc, Argv) {}

void TDecodeApplication::HandleFailure(const std::exception& Failure) noexcept {
    if (OnEscaped) {
        OnEscaped(Failure.what());
    }
}

bool TDecodeApplication::notify(QObject* Receiver, QEvent* Event) {
    bool handled = true;
    CatchAtQtBoundary([&] { handled = QCoreApplication::notify(Receiver, Event); });
    return handled;
}
