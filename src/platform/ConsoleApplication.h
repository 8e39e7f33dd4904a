#pragma once

#include "FailureHandler.h"

#include <QCoreApplication>

#include <functional>

// The application object of a program without a window that reads a live line (the decoder,
// the bridge). A failure stopped where Qt calls into our code (the serial component reports a
// lost device that way too) is handed to OnEscaped instead of ending the program.
class TConsoleApplication : public QCoreApplication, public TFailureHandler {
public:
    TConsoleApplication(int& Argc, char** Argv);

    void HandleFailure(const std::exception& Failure) noexcept override;
    // The last backstop, should a failure ever get past the boundaries.
    bool notify(QObject* Receiver, QEvent* Event) override;

    std::function<void(const char* Message)> OnEscaped;
};
