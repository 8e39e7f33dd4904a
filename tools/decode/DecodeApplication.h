#pragma once

#include "FailureHandler.h"

#include <QCoreApplication>

#include <functional>

// The application object of a live run. A failure stopped where Qt calls into our code (the
// serial component reports a lost device that way too) is handed to OnEscaped instead of
// ending the program.
class TDecodeApplication : public QCoreApplication, public TFailureHandler {
public:
    TDecodeApplication(int& Argc, char** Argv);

    void HandleFailure(const std::exception& Failure) noexcept override;
    // The last backstop, should a failure ever get past the boundaries.
    bool notify(QObject* Receiver, QEvent* Event) override;

    std::function<void(const char* Message)> OnEscaped;
};
