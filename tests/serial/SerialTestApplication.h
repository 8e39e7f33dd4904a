#pragma once

#include "FailureHandler.h"

#include <QCoreApplication>
#include <QStringList>

// Stands in for the monitor's application object: it records the failures that the
// component reports instead of showing them, and it notices any exception that got past
// the component's own boundaries into Qt's event delivery.
class TSerialTestApplication : public QCoreApplication, public TFailureHandler {
public:
    TSerialTestApplication(int& Argc, char** Argv);

    void HandleFailure(const std::exception& Failure) noexcept override;
    bool notify(QObject* Receiver, QEvent* Event) override;

    // The messages reported since the last call, oldest first.
    static QStringList TakeReportedFailures();
    // The messages of exceptions that travelled through Qt's frames since the last call.
    static QStringList TakeExceptionsThroughQt();

private:
    QStringList FReportedFailures;
    QStringList FExceptionsThroughQt;
};
