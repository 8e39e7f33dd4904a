/*
 * Records exceptions that escape Qt's event dispatch and hands the list over on request, so a test
 * can check that it stayed empty.
 */
#include "WindowTestApplication.h"

bool TWindowTestApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        FExceptionsThroughQt.append(QString::fromUtf8(Error.what()));
        ShowException(Error);
        return false;
    }
}

QStringList TWindowTestApplication::TakeExceptionsThroughQt() {
    auto* application = static_cast<TWindowTestApplication*>(QCoreApplication::instance());
    QStringList exceptions;
    // The swap empties the member, so a message is reported once.
    exceptions.swap(application->FExceptionsThroughQt);
    return exceptions;
}
