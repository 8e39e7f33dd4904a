#pragma once

#include "Application.h"

#include <QStringList>

// The monitor's application object, watching its own last backstop: an exception that
// reaches notify() has travelled through Qt's frames, which every boundary of ours must
// prevent. It is still shown, as the program would show it.
class TWindowTestApplication : public TApplication {
public:
    using TApplication::TApplication;

    bool notify(QObject* Receiver, QEvent* Event) override;

    // The messages of exceptions that travelled through Qt's frames since the last call.
    static QStringList TakeExceptionsThroughQt();

private:
    QStringList FExceptionsThroughQt;
};
