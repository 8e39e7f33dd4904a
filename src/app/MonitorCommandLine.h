#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The monitor's command line: the extra ports to list, --record, --no-notify, --help,
// --help-all and --version, beside Qt's own options (-style Fusion, -platform offscreen ...),
// which are left for QApplication. Read before the window system is reached, so that they
// also answer on a terminal without a display.
class TMonitorCommandLine {
public:
    static constexpr const char* ProgramName = "rxp4417-monitor";

    // Empty when the window is to start; otherwise the exit status, once the help, the
    // version or a usage error has been printed. The settings path must be known.
    std::optional<int> Read(int Argc, const char* const* Argv);
    const QStringList& ExtraPorts() const { return FExtraPorts; }
    // Empty: no recording.
    const QString& Record() const { return FRecord; }
    bool Notify() const { return FNotify; }

private:
    QStringList FExtraPorts;
    QString FRecord;
    bool FNotify = true;
};
