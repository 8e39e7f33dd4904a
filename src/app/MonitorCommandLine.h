#pragma once

#include <QStringList>

#include <optional>

// The monitor's command line: the extra ports to list, --help and --version. Read before the
// window system is reached, so that they also answer on a terminal without a display.
class TMonitorCommandLine {
public:
    static constexpr const char* ProgramName = "rxp4417-monitor";

    // Empty when the window is to start; otherwise the exit status, once the help, the
    // version or a usage error has been printed.
    std::optional<int> Read(int Argc, char** Argv);
    const QStringList& ExtraPorts() const { return FExtraPorts; }

private:
    QStringList FExtraPorts;
};
