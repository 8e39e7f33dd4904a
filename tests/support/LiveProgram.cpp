#include "LiveProgram.h"

#include <QDeadlineTimer>

#include <csignal>

namespace {

constexpr int StartLimitMs = 10'000;
constexpr int WaitLimitMs = 20'000;

} // namespace

TLiveProgram::TLiveProgram(const QString& Program, const QStringList& Arguments,
                           const QProcessEnvironment& Environment) {
    FProcess.setProcessEnvironment(Environment);
    FProcess.start(Program, Arguments);
    FProcess.waitForStarted(StartLimitMs);
}

TLiveProgram::~TLiveProgram() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(WaitLimitMs);
    }
}

QString TLiveProgram::FirstLine() {
    WaitForLines(1);
    const qsizetype end = FOutput.indexOf('\n');
    return end < 0 ? QString() : QString::fromLocal8Bit(FOutput.left(end));
}

bool TLiveProgram::WaitForLines(int Count) {
    const QDeadlineTimer deadline(WaitLimitMs);
    while (Output().count('\n') < Count) {
        if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning) {
            return Output().count('\n') >= Count;
        }
        FProcess.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    return true;
}

void TLiveProgram::Signal(int Number) {
    if (FProcess.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(FProcess.processId()), Number);
    }
}

int TLiveProgram::Finish() {
    if (!FProcess.waitForFinished(WaitLimitMs) || FProcess.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return FProcess.exitCode();
}

QByteArray TLiveProgram::Output() {
    return FOutput += FProcess.readAllStandardOutput();
}

QString TLiveProgram::Errors() {
    return QString::fromLocal8Bit(FErrors += FProcess.readAllStandardError());
}
