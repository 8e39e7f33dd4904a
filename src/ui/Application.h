#pragma once

#include <QApplication>
#include <QString>

#include <exception>

class QWidget;

// The application object. Failures are exceptions; one that escapes any event
// handler (a button, the timer, the serial receive path) ends up in notify(),
// the one place where Qt delivers events, and is shown in the default error box
// while the program goes on.
class TApplication : public QApplication {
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

    // Runs a window's creation handler; a failure in it skips the rest of the
    // handler and is shown in the error box, and the window is still shown.
    template <typename TForm> void CreateForm(TForm& Form) {
        try {
            Form.FormCreate(&Form);
        } catch (const std::exception& error) {
            ShowException(error);
        }
    }

    bool notify(QObject* Receiver, QEvent* Event) override;

private:
    QString FTitle;
};
