#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One of the built programs, started by its full path as a menu or a script starts it, in an
// environment without a display unless the test adds one.
class TProgramProcess {
public:
    TProgramProcess(const QString& Program, const QStringList& Arguments,
                    const QProcessEnvironment& Environment = WithoutDisplay());
    ~TProgramProcess();
    TProgramProcess(const TProgramProcess&) = delete;
    TProgramProcess& operator=(const TProgramProcess&) = delete;

    // The test's environment without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM.
    static QProcessEnvironment WithoutDisplay();

    qint64 Pid() const { return FProcess.processId(); }
    // The exit status once it has ended by itself; -1 when it was killed or did not end in
    // time.
    int Finish();
    QString Output() const { return FOutput; }
    QString Errors() const { return FErrors; }

private:
    QProcess FProcess;
    QString FOutput;
    QString FErrors;
};
