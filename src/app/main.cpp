#include "Application.h"
#include "ComPort.h"
#include "DesktopNotifier.h"
#include "LineRecording.h"
#include "MainForm.h"
#include "MonitorCommandLine.h"
#include "OutOfMemory.h"
#include "PanelAlerts.h"
#include "ProgramStop.h"
#include "SettingsPath.h"
#include "StopSignals.h"

#include <malloc.h>

#include <exception>
#include <memory>

int main(int argc, char* argv[]) {
    TOutOfMemory::Install("rxp4417-monitor");
    // Before any thread starts, so that none of them takes a stop signal the ordinary way.
    TStopSignals::Block();
    // Pictures of tens to hundreds of kilobytes are drawn at start-up and freed later (a
    // group box keeps the picture its boxes take their backdrops from while it is shown):
    // in pages of their own they go back to the system when freed.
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
    // A logout, kill or Ctrl+C quits as closing the window does, whatever box is up: the
    // window goes, and with it the serial component, which closes the port and removes its
    // lock file.
    TProgramStop stop;
    const TStopSignals stopSignals([&stop] { stop.Request(); });
    TForm1::TPortLister portLister;
    if (!extraPorts.isEmpty()) {
        // A port named that the system lists too is listed once.
        portLister = [extraPorts] {
            QStringList ports = TComPort::SystemPorts();
            for (const QString& port : extraPorts) {
                if (!ports.contains(port)) {
                    ports << port;
                }
            }
            return ports;
        };
    }
    TForm1 form(portLister, extraPorts.value(0));

    TLineRecording recording(form.FLineEvents);
    if (!commandLine.Record().isEmpty()) {
        try {
            recording.Start(commandLine.Record());
        } catch (const std::exception& failure) {
            application.ShowException(failure);
        }
    }
    std::unique_ptr<TDesktopNotifier> notifier;
    std::unique_ptr<TPanelAlerts> alerts;
    if (commandLine.Notify()) {
        notifier = std::make_unique<TDesktopNotifier>();
        alerts =
            std::make_unique<TPanelAlerts>(form, form.FLineEvents, form.FStaleWatch, *notifier);
    }

    return application.Run(form, stop);
}
