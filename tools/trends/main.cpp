// rxp4417-trends: the panel's values over time, from a capture or a live port.

#include "CommandLineConventions.h"
#include "OutOfMemory.h"
#include "TrendsApplication.h"
#include "TrendsCommandLine.h"
#include "TrendsProgram.h"

#include <QtGlobal>

#include <cstdio>

int main(int argc, char* argv[]) {
    TOutOfMemory::Install(TTrendsCommandLine::PROGRAM);
    const TTrendsCommandLine command = TTrendsCommandLine::Parse(argc, argv);
    switch (command.Action) {
    case TTrendsCommandLine::TAction::Help:
        std::fputs(TTrendsCommandLine::USAGE, stdout);
        return TTrendsProgram::ExitOk;
    case TTrendsCommandLine::TAction::Version:
        TCommandLineConventions::PrintVersion(TTrendsCommandLine::PROGRAM);
        return TTrendsProgram::ExitOk;
    case TTrendsCommandLine::TAction::Fail:
        return TCommandLineConventions::UsageError(TTrendsCommandLine::PROGRAM, command.Problem);
    case TTrendsCommandLine::TAction::Run:
        break;
    }
    // Images are drawn without a display.
    if (command.Exports()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt sees no option of ours.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TTrendsApplication application(qtArgc, qtArgv);
    return TTrendsProgram::Run(command);
}
