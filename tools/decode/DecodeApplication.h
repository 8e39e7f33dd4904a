#pragma once

#include <QCoreApplication>

#include <functional>

// The application object of a live run. The serial component reports a lost device by
// throwing from its own event; whatever escapes an event handler is caught here and handed
// to OnEscaped instead of ending the program.
class TDecodeApplication : public QCoreApplication {
public:
    TDecodeApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    std::function<void(const char* Message)> OnEscaped;
};
