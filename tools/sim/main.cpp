// rxp4417-sim: plays an alarm panel on a serial line, for trying the monitor
// and the decoder without a panel.

#include "CommandLineConventions.h"
#include "OutOfMemory.h"
#include "SimCommandLine.h"
#include "SimRun.h"
#include "StopSignal.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    TOutOfMemory::Install(TSimCommandLine::ProgramName);
    TSimCommandLine commandLine;
    switch (commandLine.Parse(argc, argv)) {
    case TSimCommandLine::TResult::Help:
        std::fputs(TSimCommandLine::Usage, stdout);
        return 0;
    case TSimCommandLine::TResult::Version:
        TCommandLineConventions::PrintVersion(TSimCommandLine::ProgramName);
        return 0;
    case TSimCommandLine::TResult::Error:
        return TCommandLineConventions::UsageError(TSimCommandLine::ProgramName,
                                                   commandLine.Error());
    case TSimCommandLine::TResult::Run:
        break;
    }
    // Qt's serial port needs an application object, though no event loop runs; Qt sees no
    // option of ours.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QCoreApplication application(qtArgc, qtArgv);
    TStopSignal::Install();
    TSimRun run(commandLine.Options(), [](const QString& Message) {
        std::fprintf(stderr, "%s: %s\n", TSimCommandLine::ProgramName,
                     Message.toLocal8Bit().constData());
    });
    return run.Run();
}
