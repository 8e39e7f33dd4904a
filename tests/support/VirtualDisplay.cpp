#include "VirtualDisplay.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>

namespace {

// What xwininfo prints, or nothing when it cannot be run.
QString XWinInfo(const QString& Display, const QStringList& Arguments) {
    const TLiveProgram::TEnd end =
        TLiveProgram::Run(QStringLiteral("xwininfo"), QStringList{"-display", Display} + Arguments);
    return end.Exit == 0 ? QString::fromUtf8(end.Output) : QString();
}

} // namespace

TVirtualDisplay::TVirtualDisplay()
    : FServer(QStringLiteral("Xvfb"),
              {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}) {
    if (!FServer.StartProblem().isEmpty()) {
        FProblem = QStringLiteral("Xvfb cannot be started: ") + FServer.StartProblem();
        return;
    }
    const QString number = FServer.FirstLine();
    if (number.isEmpty()) {
        FProblem = QStringLiteral("Xvfb gave no display: ") + FServer.Errors();
        return;
    }
    FName = QLatin1Char(':') + number;
    if (!FRuntime.isValid()) {
        FProblem = QStringLiteral("no runtime folder");
        return;
    }
    QFile::setPermissions(FRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TVirtualDisplay::~TVirtualDisplay() {
    if (FServer.StartProblem().isEmpty()) {
        FServer.Signal(SIGTERM);
        FServer.Finish();
    }
}

QProcessEnvironment TVirtualDisplay::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), FName);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
    return environment;
}

QStringList TVirtualDisplay::ShownWindows() const {
    QStringList shown;
    // "     0x200006 "title": ("class" "Class")  400x86+190+217  +190+217"
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) \"(.*)\":"),
                                          QRegularExpression::MultilineOption);
    auto windows = child.globalMatch(XWinInfo(FName, {"-root", "-children"}));
    while (windows.hasNext()) {
        const QRegularExpressionMatch window = windows.next();
        if (XWinInfo(FName, {"-id", window.captured(1)})
                .contains(QLatin1String("Map State: IsViewable"))) {
            shown << window.captured(2);
        }
    }
    return shown;
}
