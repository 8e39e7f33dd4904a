#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// A program that runs beside the test (the simulator on its pseudo-terminal, a decoder on
// the port, the monitor) while the test waits on what it prints. Every wait has a limit; a
// program still running when the object goes is killed.
class TLiveProgram {
public:
    // ChildSetUp, when given, runs in the child between fork and exec (a resource limit, say).
    TLiveProgram(const QString& Program, const QStringList& Arguments,
                 const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment(),
                 const std::function<void()>& ChildSetUp = {});
    ~TLiveProgram();
    TLiveProgram(const TLiveProgram&) = delete;
    TLiveProgram& operator=(const TLiveProgram&) = delete;

    qint64 Pid() const { return FProcess.processId(); }
    // The first line on standard output, without its line end; empty if none came in time.
    QString FirstLine();
    // Waits until Count lines in all have come on standard output.
    bool WaitForLines(int Count);
    // Waits until standard error holds Text, Count times.
    bool WaitForErrors(const QString& Text, int Count = 1);
    void Signal(int Number);
    // The exit status once it has ended; -1 if it did not end normally in time.
    int Finish();
    // Everything on standard output, and on standard error, so far.
    QByteArray Output();
    QString Errors();
    // What standard output holds that nobody has taken yet, after waiting for some when there
    // is none (empty if none came in time). What it takes is not kept: Output() goes on from
    // there, so that a program may print more than the test could hold.
    QByteArray ReadSome();

private:
    QProcess FProcess;
    QByteArray FOutput;
    QByteArray FErrors;
};
