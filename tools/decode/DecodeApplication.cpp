#include "DecodeApplication.h"

#include <exception>

TDecodeApplication::TDecodeApplication(int& Argc, char** Argv) : QCoreApplication(Argc, Argv) {}

bool TDecodeApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QCoreApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        if (OnEscaped) {
            OnEscaped(Error.what());
        }
        return true;
    }
}
