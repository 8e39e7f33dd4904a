#include "MonitorCommandLine.h"

#include "CommandLineConventions.h"
#include "SettingsPath.h"
#include "SysfsPorts.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace {

// The same file: one that exists under both names (links followed), or one name for what
// does not exist yet.
bool SameFile(const QString& First, const QString& Second) {
    struct stat first = {};
    struct stat second = {};
    if (::stat(QFile::encodeName(First).constData(), &first) == 0 &&
        ::stat(QFile::encodeName(Second).constData(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return QFileInfo(First).absoluteFilePath() == QFileInfo(Second).absoluteFilePath();
}

// What the recording would overwrite among what the monitor reads: the settings file, a port
// named on the command line, a serial port of the machine (the recording would go to the
// panel's line). Empty when nothing.
QString ReadBy(const QString& Record, const QStringList& NamedPorts) {
    if (SameFile(Record, ConfigFileName)) {
        return QStringLiteral("the settings file");
    }
    QStringList ports = NamedPorts;
    try {
        ports += SysfsSerialPorts();
    } catch (const std::exception&) {
        // The window says so, when it lists them.
    }
    for (const QString& port : ports) {
        if (SameFile(Record, port)) {
            return QStringLiteral("the port ") + port;
        }
    }
    return {};
}

} // namespace

std::optional<int> TMonitorCommandLine::Read(int Argc, char** Argv) {
    const QCoreApplication commandLine(Argc, Argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows, live, the status that an RXP4417 panel reports over a serial line.\n"
                       "The ports named on the command line are offered in the port list\n"
                       "beside the system's serial ports, the first of them chosen; press\n"
                       "\"Подключиться\" to open it."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption record(
        QStringLiteral("record"),
        QStringLiteral("Save every byte the open port receives to <file> as a timed capture, "
                       "as rxp4417-decode --record does, for rxp4417-sim --replay; the times "
                       "count from the start."),
        QStringLiteral("file"));
    parser.addOption(record);
    const QCommandLineOption noNotify(
        QStringLiteral("no-notify"),
        QStringLiteral("Show no desktop notifications (of a zone in alarm, a trouble, the "
                       "panel's frames stopping) while the window is not the active one."));
    parser.addOption(noNotify);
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
    FNotify = !parser.isSet(noNotify);
    if (parser.isSet(record)) {
        FRecord = parser.value(record);
        if (FRecord.isEmpty()) {
            return TCommandLineConventions::UsageError(ProgramName,
                                                       QStringLiteral("--record needs a file"));
        }
        if (const QString input = ReadBy(FRecord, FExtraPorts); !input.isEmpty()) {
            return TCommandLineConventions::UsageError(
                ProgramName,
                QStringLiteral("the recording %1 would overwrite %2").arg(FRecord, input));
        }
    }
    return std::nullopt;
}
