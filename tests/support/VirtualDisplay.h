#pragma once

#include "LiveProgram.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An X server of the test's own (Xvfb, one of install-deps.sh's packages), ended (not killed)
// when the object goes, so that it takes its socket and lock file away; and what a program
// needs to show its windows there.
class TVirtualDisplay {
public:
    TVirtualDisplay();
    ~TVirtualDisplay();
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    // Why the server is not there; empty when it runs.
    QString Problem() const { return FProblem; }
    // ":N".
    QString Name() const { return FName; }
    // The system's environment with Qt's X11 platform on this display and a session's own
    // runtime folder, which Qt expects.
    QProcessEnvironment Environment() const;
    // The titles of the windows shown on the screen now (mapped and viewable), as xwininfo
    // (x11-utils) lists the screen's top-level windows.
    QStringList ShownWindows() const;

private:
    TLiveProgram FServer;
    QTemporaryDir FRuntime;
    QString FName;
    QString FProblem;
};
