/*
 * Failures reach this application object either by a direct call to HandleFailure or as an
 * exception caught in notify, and they wait in two separate lists until a test takes them.
 */
#include "SerialTestApplication.h"

namespace {

TSerialTestApplication* Instance() {
    // The cast is unchecked, so a TSerialTestApplication must be the process's application object
    // before either Take function is called.
    return static_cast<TSerialTestApplication*>(QCoreApplication::instance());
}

} // namespace

TSerialTestApplication::TSerialTestApplication(int& Argc, char** Argv)
    : QCoreApplication(Argc, Argv) {}

void TSerialTestApplication::HandleFailure(const std::exception& Failure) noexcept {
    FReportedFailures.append(QString::fromUtf8(Failure.what()));
}

bool TSerialTestApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QCoreApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        // The exception ends here and the event loop goes on; a test learns of it from the list.
        FExceptionsThroughQt.append(QString::fromUtf8(Error.what()));
        return true;
    }
}

QStringList TSerialTestApplication::TakeReportedFailures() {
    QStringList failures;
    // Swapping with an empty list hands over the messages and clears the record, so a second call
    // returns nothing.
    failures.swap(Instance()->FReportedFailures);
    return failures;
}

QStringList TSerialTestApplication::TakeExceptionsThroughQt() {
    QStringList exceptions;
    exceptions.swap(Instance()->FExceptionsThroughQt);
    return exceptions;
}
