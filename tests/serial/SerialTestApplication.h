#pragma once

#include <QCoreApplication>
#include <QStringList>

// Stands in for the monitor's application object: an exception escaping an event
// handler is caught in notify, as the application's error box does, and recorded.
class TSerialTestApplication : public QCoreApplication {
public:
    TSerialTestApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // The messages caught since the last call, oldest first.
    static QStringList TakeEscapedErrors();

private:
    QStringList FEscapedErrors;
};
