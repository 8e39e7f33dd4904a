/*
 * Runs a program and keeps what it printed: the constructor starts it, Finish waits for its end
 * and gathers both streams, and the destructor kills it if it still runs.
 */
#include "ProgramProcess.h"

namespace {

constexpr int WaitLimitMs = 20'000;

} // namespace

TProgramProcess::TProgramProcess(const QString& Program, const QStringList& Arguments,
                                 const QProcessEnvironment& Environment) {
    FProcess.setProcessEnvironment(Environment);
    FProcess.start(Program, Arguments);
    FProcess.waitForStarted(WaitLimitMs);
}

TProgramProcess::~TProgramProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(WaitLimitMs);
    }
}

QProcessEnvironment TProgramProcess::WithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    return environment;
}

int TProgramProcess::Finish() {
    const bool ended = FProcess.waitForFinished(WaitLimitMs);
    FOutput += QString::fromUtf8(FProcess.readAllStandardOutput());
    FErrors += QString::fromUtf8(FProcess.readAllStandardError());
    // A timeout and a crash both give -1, which no exit status from 0 to 255 can equal. What was
    // printed by then is kept for the failure message.
    if (!ended || FProcess.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return FProcess.exitCode();
}
