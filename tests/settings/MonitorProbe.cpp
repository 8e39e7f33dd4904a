// The monitor's window as the monitor's main makes it (the settings file named after this
// program in the working directory, the stop signals taken on the event loop, offscreen), in a
// process of its own, for the tests of what lies in the settings file's place:
//   monitor_probe DIR [connect] [PORT...]
// works in DIR and lists PORT... as the serial ports. Each message box prints "box: TEXT" on
// standard output as it is shown, and "shown" follows once the window is up. With connect, the
// boxes of the start-up are dismissed with their OK buttons and «Подключиться» is clicked once
// the window is shown; the boxes after it stay, as a user would leave them. The program runs
// until a stop signal ends it, as the monitor does.

#include "Application.h"
#include "Button.h"
#include "MainForm.h"
#include "ProgramStop.h"
#include "SettingsPath.h"
#include "StopSignals.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include <unistd.h>

namespace {

class TBoxReporter : public QObject {
public:
    bool Dismiss = false;
    // The window, and what to do once it is shown: a box's own event loop runs while the
    // creation handler waits on it, so a timer set before would fire with the box still up.
    QWidget* Window = nullptr;
    std::function<void()> OnWindowShown;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == Window && Event->type() == QEvent::Show && OnWindowShown) {
            QTimer::singleShot(0, Window, std::exchange(OnWindowShown, nullptr));
        }
        auto* box = qobject_cast<QMessageBox*>(Watched);
        if (box != nullptr && Event->type() == QEvent::Show) {
            std::printf("box: %s\n", box->text().toUtf8().constData());
            std::fflush(stdout);
            if (Dismiss) {
                QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    TStopSignals::Block();
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: monitor_probe DIR [connect] [PORT...]\n");
        return 2;
    }
    InitSettingsPath(argv[0]);
    const bool connect = argc > 2 && std::strcmp(argv[2], "connect") == 0;
    QStringList ports;
    for (int i = connect ? 3 : 2; i < argc; ++i) {
        ports << QString::fromLocal8Bit(argv[i]);
    }

    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    TBoxReporter reporter;
    reporter.Dismiss = connect;
    application.installEventFilter(&reporter);

    TProgramStop stop;
    const TStopSignals stopSignals([&stop] { stop.Request(); });
    TForm1 form([ports] { return ports; });
    reporter.Window = &form;
    reporter.OnWindowShown = [&] {
        reporter.Dismiss = false;
        std::printf("shown\n");
        std::fflush(stdout);
        if (connect) {
            form.btnConnect->click();
        }
    };
    return application.Run(form, stop);
}
