#include "MonitorCommandLine.h"

#include "CommandLineConventions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

std::optional<int> TMonitorCommandLine::Read(int Argc, char** Argv) {
    const QCoreApplication commandLine(Argc, Argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows, live, the status that an RXP4417 panel reports over a serial line.\n"
                       "The ports named on the command line are offered in the port list\n"
                       "beside the system's serial ports; pick one and press \"Подключиться\"."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("port"),
        QStringLiteral("An extra port to list: a pseudo-terminal such as /dev/pts/3, or a link "
                       "such as /dev/serial/by-id/usb-..."),
        QStringLiteral("[port...]"));
    if (!parser.parse(QCoreApplication::arguments())) {
        return TCommandLineConventions::UsageError(ProgramName, parser.errorText());
    }
    if (parser.isSet(help)) {
        std::fputs(TCommandLineConventions::HelpText(parser, ProgramName).toLocal8Bit().constData(),
                   stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        TCommandLineConventions::PrintVersion(ProgramName);
        return 0;
    }
    FExtraPorts = parser.positionalArguments();
    return std::nullopt;
}
