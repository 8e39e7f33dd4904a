#include "SysfsPorts.h"
#include "ComPort.h"
#include "ComPortErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <system_error>

namespace {

// A tty class folder as sysfs lays it out: each tty a folder of attributes, with a link
// named device to the device behind it, whose link named driver names its driver.
class FakeTtyClass {
public:
    FakeTtyClass() { EXPECT_TRUE(QDir(FRoot.path()).mkpath(QStringLiteral("class"))); }

    QString Folder() const { return FRoot.filePath(QStringLiteral("class")); }

    // A tty; Driver empty for a device bound to none, Uevent and Type left out when empty.
    void AddTty(const QString& Name, bool WithDevice, const QString& Driver = {},
                const QByteArray& Type = {}, const QByteArray& Uevent = {}) {
        const QString tty = Folder() + QLatin1Char('/') + Name;
        ASSERT_TRUE(QDir().mkpath(tty));
        if (WithDevice) {
            const QString device = FRoot.filePath(QStringLiteral("devices/") + Name);
            ASSERT_TRUE(QDir().mkpath(device));
            ASSERT_TRUE(QFile::link(device, tty + QStringLiteral("/device")));
            if (!Driver.isEmpty()) {
                const QString driver = FRoot.filePath(QStringLiteral("drivers/") + Driver);
                ASSERT_TRUE(QDir().mkpath(driver));
                ASSERT_TRUE(QFile::link(driver, device + QStringLiteral("/driver")));
            }
        }
        Write(tty + QStringLiteral("/type"), Type);
        Write(tty + QStringLiteral("/uevent"), Uevent);
    }

private:
    static void Write(const QString& Path, const QByteArray& Bytes) {
        if (Bytes.isEmpty()) {
            return;
        }
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
    }

    QTemporaryDir FRoot;
};

TEST(SysfsPortsTest, ListsTheTtysQtSerialPortWould) {
    FakeTtyClass tty;
    const QString serial8250 = QStringLiteral("serial8250");
    // Listed: ports with a device, 8250 ones with a UART, and the serial kinds of virtual tty.
    tty.AddTty(QStringLiteral("ttyS0"), true, serial8250, "4\n", "MAJOR=4\nDEVNAME=ttyS0\n");
    tty.AddTty(QStringLiteral("ttyS1"), true, QStringLiteral("port"), "0\n");
    tty.AddTty(QStringLiteral("ttyUSB0"), true, QStringLiteral("ftdi_sio"), {},
               "MAJOR=188\nMINOR=0\nDEVNAME=ttyUSB0\n");
    tty.AddTty(QStringLiteral("ttyACM0"), true);
    tty.AddTty(QStringLiteral("ttyX!1"), true, QStringLiteral("usb-serial"));
    tty.AddTty(QStringLiteral("ttyY"), true, {}, {}, "DEVNAME=serial/by-kernel/y\n");
    for (const char* name : {"rfcomm0", "rfcomm255", "tnt3", "ttyGS0"}) {
        tty.AddTty(QString::fromLatin1(name), false);
    }
    // Left out: 8250 lines with no UART (or none said), consoles and other virtual ttys.
    tty.AddTty(QStringLiteral("ttyS2"), true, serial8250, "0\n");
    tty.AddTty(QStringLiteral("ttyS3"), true, serial8250);
    tty.AddTty(QStringLiteral("ttyS4"), true, serial8250, "none\n");
    for (const char* name :
         {"tty0", "tty63", "console", "ptmx", "tty", "rfcomm256", "rfcommX", "rfcomm", "ttyp0"}) {
        tty.AddTty(QString::fromLatin1(name), false);
    }

    QStringList ports = SysfsSerialPorts(tty.Folder());
    ports.sort();
    EXPECT_EQ(ports, (QStringList{"/dev/rfcomm0", "/dev/rfcomm255", "/dev/serial/by-kernel/y",
                                  "/dev/tnt3", "/dev/ttyACM0", "/dev/ttyGS0", "/dev/ttyS0",
                                  "/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyX/1"}));
}

// No folder is no list, not an empty one: the port list's error box says so.
TEST(SysfsPortsTest, AFolderThatCannotBeReadFailsTheListing) {
    const FakeTtyClass tty;
    const QString missing = tty.Folder() + QStringLiteral("/missing");
    EXPECT_THROW(SysfsSerialPorts(missing), std::system_error);

    TComPort com;
    com.SetPortLister([missing] { return SysfsSerialPorts(missing); });
    QStringList list{QStringLiteral("/dev/ttyUSB0")};
    try {
        com.EnumComPorts(list);
        ADD_FAILURE() << "listing succeeded";
    } catch (const EComPortExt& Error) {
        EXPECT_EQ(QString::fromUtf8(Error.what()),
                  QStringLiteral("COM Port Error: cannot read ") + missing +
                      QStringLiteral(": No such file or directory on EnumComPorts"));
    }
    EXPECT_EQ(list, QStringList{QStringLiteral("/dev/ttyUSB0")});
}

} // namespace
