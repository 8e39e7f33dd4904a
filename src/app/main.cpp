#include "Application.h"
#include "ComPort.h"
#include "MainForm.h"
#include "MonitorCommandLine.h"
#include "OutOfMemory.h"
#include "SettingsPath.h"
#include "StopSignals.h"

#include <malloc.h>

int main(int argc, char* argv[]) {
    TOutOfMemory::Install("rxp4417-monitor");
    // Before any thread starts, so that none of them takes a stop signal the ordinary way.
    TStopSignals::Block();
    // Pictures of tens to hundreds of kilobytes are drawn at start-up and freed soon after
    // (a group box keeps the picture its boxes take their backdrops from only until the
    // event loop is idle): in pages of their own they go back to the system when freed.
    // glibc would raise its threshold for that as each of them is freed, and leave the
    // next ones in the heap, whose freed pages stay resident.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    InitSettingsPath(argv[0]);

    TMonitorCommandLine commandLine;
    if (const std::optional<int> exitStatus = commandLine.Read(argc, argv)) {
        return *exitStatus;
    }
    const QStringList extraPorts = commandLine.ExtraPorts();

    TApplication application(argc, argv);
    // Lets a Wayland desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("rxp4417-monitor"));
    TForm1::TPortLister portLister;
    if (!extraPorts.isEmpty()) {
        portLister = [extraPorts] { return TComPort::SystemPorts() + extraPorts; };
    }
    TForm1 form(portLister);
    // A logout, kill or Ctrl+C quits as closing the window does: the window goes, and with it
    // the serial component, which closes the port and removes its lock file.
    return application.Run(form);
}
