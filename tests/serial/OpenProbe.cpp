// Opens a serial port from a process of its own, for the tests of exclusive opening.
//   serial_open_probe try <port>   prints "opened" or the failure's message, then exits
//   serial_open_probe hold <port>  prints "opened" and holds the port until stdin closes
#include "ComPort.h"
#include "ComPortErrors.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "try") != 0 && std::strcmp(argv[1], "hold") != 0)) {
        std::fputs("usage: serial_open_probe try|hold <port>\n", stderr);
        return 2;
    }
    TComPort port;
    port.Port = QString::fromLocal8Bit(argv[2]);
    port.BaudRate = br19200;
    try {
        port.SetConnected(true);
    } catch (const EComPortExt& Error) {
        std::puts(Error.what());
        return 1;
    }
    std::puts("opened");
    std::fflush(stdout);
    if (std::strcmp(argv[1], "hold") == 0) {
        while (std::getchar() != EOF) {
        }
    }
    return 0;
}
