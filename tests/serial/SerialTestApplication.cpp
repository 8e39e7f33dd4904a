#include "SerialTestApplication.h"

#include <exception>

TSerialTestApplication::TSerialTestApplication(int& Argc, char** Argv)
    : QCoreApplication(Argc, Argv) {}

bool TSerialTestApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QCoreApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        FEscapedErrors.append(QString::fromUtf8(Error.what()));
        return true;
    }
}

QStringList TSerialTestApplication::TakeEscapedErrors() {
    auto* application = static_cast<TSerialTestApplication*>(QCoreApplication::instance());
    QStringList errors;
    errors.swap(application->FEscapedErrors);
    return errors;
}
