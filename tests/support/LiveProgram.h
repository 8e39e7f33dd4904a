#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// How a program is started, beyond its path and arguments.
struct TProgramStart {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    QString WorkingDirectory = {}; // empty: the test's own
    // The file standard input reads, /dev/null unless told, so that no program waits on the
    // test; empty: a pipe, which CloseInput() closes.
    QString StandardInput = QProcess::nullDevice();
    // The file standard output goes to; empty: to the test (Output(), ReadSome() ...).
    QString StandardOutput = {};
    // Runs in the child between fork and exec (a resource limit, another user, say).
    std::function<void()> ChildSetUp = {};
};

// The one runner of programs in the tests: a program that runs beside the test (the simulator
// on its pseudo-terminal, a decoder on the port, the monitor, a broker) while the test waits on
// what it prints, or one run to its end (Run). Every wait has a limit; a program still running
// when the object goes is killed.
class TLiveProgram {
public:
    // How a program run to its end ended, and everything it printed.
    struct TEnd {
        int Exit = -1; // -1 when it did not end by itself in time, or could not be started
        std::string Output;
        std::string Errors;
        std::string StartProblem; // why it could not be started; empty when it was
    };

    TLiveProgram(const QString& Program, const QStringList& Arguments,
                 const TProgramStart& Start = {});
    ~TLiveProgram();
    TLiveProgram(const TLiveProgram&) = delete;
    TLiveProgram& operator=(const TLiveProgram&) = delete;

    // Runs the program to its end.
    static TEnd Run(const QString& Program, const QStringList& Arguments,
                    const TProgramStart& Start = {});
    // The same with the program's path and then its arguments, as the tests without Qt of their
    // own write them.
    static TEnd Run(const std::vector<std::string>& Command, const TProgramStart& Start = {});

    qint64 Pid() const { return FProcess.processId(); }
    // Whether it runs still (its end may not have been seen by the event loop yet).
    bool Running() const { return FProcess.state() != QProcess::NotRunning; }
    // Why it could not be started; empty when it was.
    QString StartProblem() const;
    // The first line on standard output, without its line end; empty if none came in time.
    QString FirstLine();
    // Waits until Count lines in all have come on standard output.
    bool WaitForLines(int Count);
    // Waits until standard error holds Text, Count times.
    bool WaitForErrors(const QString& Text, int Count = 1);
    void Signal(int Number);
    // Ends the input pipe (TProgramStart::StandardInput empty), as a program reads it to its end.
    void CloseInput();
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
    int FinishWithin(int LimitMs);

    QProcess FProcess;
    QByteArray FOutput;
    QByteArray FErrors;
};
