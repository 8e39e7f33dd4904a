#include "LiveProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <csignal>
#include <utility>

namespace {

constexpr int StartLimitMs = 10'000;
constexpr int WaitLimitMs = 20'000;
// A program run to its end may have more to do than the waits for a line allow (an image drawn
// under a sanitizer, say).
constexpr int RunLimitMs = 60'000;
constexpr int SliceMs = 10;

} // namespace

TLiveProgram::TLiveProgram(const QString& Program, const QStringList& Arguments,
                           const TProgramStart& Start) {
    FProcess.setProcessEnvironment(Start.Environment);
    FProcess.setWorkingDirectory(Start.WorkingDirectory);
    if (!Start.StandardInput.isEmpty()) {
        FProcess.setStandardInputFile(Start.StandardInput);
    }
    if (!Start.StandardOutput.isEmpty()) {
        FProcess.setStandardOutputFile(Start.StandardOutput);
    }
    if (Start.ChildSetUp) {
        FProcess.setChildProcessModifier(Start.ChildSetUp);
    }
    FProcess.start(Program, Arguments);
    FProcess.waitForStarted(StartLimitMs);
}

TLiveProgram::TEnd TLiveProgram::Run(const QString& Program, const QStringList& Arguments,
                                     const TProgramStart& Start) {
    TLiveProgram program(Program, Arguments, Start);
    TEnd end;
    end.StartProblem = program.StartProblem().toStdString();
    // Waiting reads both pipes, so that a program that prints more than a pipe holds goes on.
    end.Exit = program.FinishWithin(RunLimitMs);
    end.Output = program.Output().toStdString();
    program.Errors();
    end.Errors = program.FErrors.toStdString();
    return end;
}

TLiveProgram::~TLiveProgram() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(WaitLimitMs);
    }
}

TLiveProgram::TEnd TLiveProgram::Run(const std::vector<std::string>& Command,
                                     const TProgramStart& Start) {
    QStringList arguments;
    for (auto argument = Command.begin() + 1; argument != Command.end(); ++argument) {
        arguments << QString::fromStdString(*argument);
    }
    return Run(QString::fromStdString(Command.front()), arguments, Start);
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

bool TLiveProgram::WaitForErrors(const QString& Text, int Count) {
    const QDeadlineTimer deadline(WaitLimitMs);
    while (Errors().count(Text) < Count) {
        if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning) {
            return Errors().count(Text) >= Count;
        }
        // Servers of the test's own may have to answer the program meanwhile.
        QCoreApplication::processEvents(QEventLoop::AllEvents, SliceMs);
        // Waiting returns for the channel being read only.
        FProcess.setReadChannel(QProcess::StandardError);
        FProcess.waitForReadyRead(SliceMs);
        FProcess.setReadChannel(QProcess::StandardOutput);
    }
    return true;
}

QString TLiveProgram::StartProblem() const {
    return FProcess.error() == QProcess::FailedToStart ? FProcess.errorString() : QString();
}

void TLiveProgram::CloseInput() {
    FProcess.closeWriteChannel();
}

void TLiveProgram::Signal(int Number) {
    if (FProcess.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(FProcess.processId()), Number);
    }
}

int TLiveProgram::Finish() {
    return FinishWithin(WaitLimitMs);
}

int TLiveProgram::FinishWithin(int LimitMs) {
    // A program whose end the event loop has already seen is not waited for again.
    const bool ended =
        FProcess.state() == QProcess::NotRunning || FProcess.waitForFinished(LimitMs);
    if (!ended || FProcess.error() == QProcess::FailedToStart ||
        FProcess.exitStatus() != QProcess::NormalExit) {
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

QByteArray TLiveProgram::ReadSome() {
    if (FOutput.isEmpty() && FProcess.bytesAvailable() == 0) {
        FProcess.waitForReadyRead(WaitLimitMs);
    }
    return std::exchange(FOutput, QByteArray()) + FProcess.readAllStandardOutput();
}
