#pragma once

#include <QString>
#include <QStringList>

// The serial ports of this machine as the kernel lists them in ClassFolder (the tty class
// folder of sysfs), and by the rules Qt SerialPort lists them on Linux: every tty with a
// device behind it, except an 8250 port whose type is unknown (its line has no UART); of
// the ttys with no device, Bluetooth (rfcomm0 to rfcomm255), tty0tty null-modem (tnt...)
// and USB gadget (ttyGS...) ports. Each is given as its device file: /dev/ and the name
// the kernel gives the node. In the folder's order; the serial component sorts them.
//
// Qt SerialPort asks libudev, which reads every tty's attributes (some seventy virtual
// consoles on a desktop), and opens each 8250 port to ask for its type; here only the
// few attributes that decide are read, and no device is opened.
//
// Throws std::system_error when ClassFolder cannot be read: no list is not an empty list.
QStringList SysfsSerialPorts(const QString& ClassFolder = QStringLiteral("/sys/class/tty"));
