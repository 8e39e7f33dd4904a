// Opens a serial port from a process of its own, for the tests of exclusive opening and of
// reads that fail.
//   serial_open_probe try <port> [file]  prints "opened" or the failure's message, then exits;
//       the section [ComPort] of the settings file <file>, when given, is read first
//   serial_open_probe hold <port>        prints "opened" and holds the port until stdin closes
//   serial_open_probe background <port>  makes <port> its controlling terminal and opens it
//       from a background process group, where every read is refused (EIO); prints "opened",
//       then "device lost" once the port has been closed as lost (exit 0), or "no loss" after
//       five seconds (exit 1)
#include "ComPort.h"
#include "ComPortErrors.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Leaves the calling process in a background process group of a new session whose
// controlling terminal is Port; false if that cannot be had.
bool EnterBackgroundOf(const char* Port) {
    if (::setsid() < 0 || ::open(Port, O_RDWR) < 0) { // the first terminal opened controls
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        std::fflush(stdout);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
    }
    // A group of its own is not the terminal's foreground group. With the job-control signals
    // ignored, setting the line works and reading fails with EIO.
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, SIG_IGN);
    return ::setpgid(0, 0) == 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool background = argc == 3 && std::strcmp(argv[1], "background") == 0;
    const bool tryWithFile = argc == 4 && std::strcmp(argv[1], "try") == 0;
    if ((argc != 3 && !tryWithFile) ||
        (!background && std::strcmp(argv[1], "try") != 0 && std::strcmp(argv[1], "hold") != 0)) {
        std::fputs("usage: serial_open_probe try <port> [file] | hold|background <port>\n", stderr);
        return 2;
    }
    if (background && !EnterBackgroundOf(argv[2])) {
        std::perror("background");
        return 2;
    }
    QCoreApplication application(argc, argv);
    TComPort port;
    port.Port = QString::fromLocal8Bit(argv[2]);
    port.UsePanelLine();
    try {
        if (tryWithFile) {
            port.ReadSettingsFile(QString::fromLocal8Bit(argv[3]));
        }
        port.SetConnected(true);
    } catch (const std::exception& Error) {
        std::puts(Error.what());
        return 1;
    }
    std::puts("opened");
    std::fflush(stdout);
    if (background) {
        port.OnRxChar = [](QObject*, int) { std::puts("bytes read"); };
        port.OnDeviceLost = [](QObject*) {
            std::puts("device lost");
            QCoreApplication::quit();
        };
        QTimer::singleShot(5000, &application, [] {
            std::puts("no loss");
            QCoreApplication::exit(1);
        });
        return QCoreApplication::exec();
    }
    if (std::strcmp(argv[1], "hold") == 0) {
        while (std::getchar() != EOF) {
        }
    }
    return 0;
}
