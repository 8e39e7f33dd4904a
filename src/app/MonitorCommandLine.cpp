#include "MonitorCommandLine.h"

#include "CommandLineConventions.h"
#include "OptionParser.h"
#include "QtOptions.h"
#include "SettingsPath.h"
#include "SysfsPorts.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const Help = R"(Usage: rxp4417-monitor [OPTION]... [PORT]...
Shows, live, the status that an RXP4417 panel reports over a serial line. The
PORTs named (a pseudo-terminal such as /dev/pts/3, a link such as
/dev/serial/by-id/usb-...) are offered in the port list beside the system's
serial ports, the first of them chosen; press "Подключиться" to open it.

Options:
  --record FILE      save every byte the open port receives to FILE as a timed
                     capture, as rxp4417-decode --record does, for rxp4417-sim
                     --replay; the times count from the start
  --no-notify        show no desktop notifications (of a zone in alarm, a
                     trouble, the panel's frames stopping) while the window is
                     not the active one
  -h, --help         print this help and exit
      --help-all     print this help and Qt's own options, and exit
  -v, --version      print the version and exit

Qt's own options (-style Fusion, -platform offscreen, -reverse, -display :1 ...)
are passed on to Qt; --help-all lists them.

Exit status: 0 once the window is closed or a stop signal (SIGTERM, SIGHUP,
SIGINT) has ended the program; 1 when no display can be opened; 2 for a bad
option or argument.
)";

enum TOption { OptHelp, OptHelpAll, OptVersion, OptRecord, OptNoNotify };

const TOptionParser Parser({
    {.Id = OptHelp, .Long = "help", .Short = 'h', .StopsReading = true},
    {.Id = OptHelpAll, .Long = "help-all", .StopsReading = true},
    {.Id = OptVersion, .Long = "version", .Short = 'v', .StopsReading = true},
    {.Id = OptRecord, .Long = "record", .TakesValue = true},
    {.Id = OptNoNotify, .Long = "no-notify"},
});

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

std::optional<int> TMonitorCommandLine::Read(int Argc, const char* const* Argv) {
    const TOptionParser::TResult given =
        Parser.Parse(TQtOptions::Without(std::vector<std::string>(Argv, Argv + Argc)));
    if (!given.Problem.empty()) {
        return TCommandLineConventions::UsageError(ProgramName, given.Problem);
    }
    if (given.Has(OptHelp) || given.Has(OptHelpAll)) {
        std::fputs(Help, stdout);
        if (given.Has(OptHelpAll)) {
            std::fputs(TQtOptions::Help, stdout);
        }
        return 0;
    }
    if (given.Has(OptVersion)) {
        TCommandLineConventions::PrintVersion(ProgramName);
        return 0;
    }
    for (const std::string& port : given.Operands) {
        FExtraPorts << QString::fromLocal8Bit(port);
    }
    FNotify = !given.Has(OptNoNotify);
    if (const std::string* record = given.Last(OptRecord)) {
        if (record->empty()) {
            return TCommandLineConventions::UsageError(ProgramName, "--record needs a file");
        }
        FRecord = QString::fromLocal8Bit(*record);
        if (const QString input = ReadBy(FRecord, FExtraPorts); !input.isEmpty()) {
            return TCommandLineConventions::UsageError(
                ProgramName, "the recording " + *record + " would overwrite " +
                                 input.toLocal8Bit().toStdString());
        }
    }
    return std::nullopt;
}
