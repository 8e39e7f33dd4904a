#pragma once

#include "FailureHandler.h"
#include "ProgramStop.h"

#include <QApplication>
#include <QString>

#include <exception>

class QWidget;

// The application object. Failures are exceptions; every place where Qt calls into our
// code stops them with CatchAtQtBoundary, which hands them here: they are shown in the
// default error box and the program goes on.
class TApplication : public QApplication, public TFailureHandler {
public:
    TApplication(int& Argc, char** Argv);

    // The executable's file name up to its first ".", every letter after the first in lower case.
    QString Title() const { return FTitle; }
    static QString TitleFromExecutable(const QString& ExecutablePath);
    // The failure's message, with a full stop when its last character sorts after ".".
    static QString ErrorBoxText(const QString& Message);

    // The default error box: error icon, OK button, the application's title.
    void ShowException(const std::exception& Error) const;
    void ShowError(const QString& Message) const;
    void HandleFailure(const std::exception& Failure) noexcept override;

    // Runs a window's creation handler; a failure in it skips the rest of the
    // handler and is shown in the error box, and the window is still shown.
    template <typename TForm> void CreateForm(TForm& Form) {
        CatchAtQtBoundary([&Form] { Form.FormCreate(&Form); });
    }

    // Runs the program's window: its creation handler, then the window shown until it is
    // closed or Stop ends every event loop (a stop signal: SIGTERM, SIGHUP, SIGINT), as closing
    // the window does. A stop that came while a box of the creation handler was up ends the
    // program there, before the window is shown.
    template <typename TForm> int Run(TForm& Form, const TProgramStop& Stop) {
        CreateForm(Form);
        if (Stop.Requested()) {
            return 0;
        }
        Form.show();
        return exec();
    }

    // The last backstop, should a failure ever get past the boundaries.
    bool notify(QObject* Receiver, QEvent* Event) override;

private:
    QString FTitle;
};
