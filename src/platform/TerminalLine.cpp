#include "TerminalLine.h"

// The kernel's termios2 carries the rate as a number, which the C library's termios cannot.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstring>

namespace {

// The flags decided here; the rest of the settings stay as the terminal has them.
constexpr tcflag_t ControlledCFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
constexpr tcflag_t ControlledIFlags = IXON | IXOFF | IXANY | INPCK;
constexpr tcflag_t ControlledLFlags = ICANON | ECHO | ISIG | IEXTEN;

tcflag_t DataBitsFlag(TDataBits Bits) {
    switch (Bits) {
    case dbFive:
        return CS5;
    case dbSix:
        return CS6;
    case dbSeven:
        return CS7;
    case dbEight:
        break;
    }
    return CS8;
}

tcflag_t ParityFlags(TParityBits Bits) {
    switch (Bits) {
    case prOdd:
        return PARENB | PARODD;
    case prEven:
        return PARENB;
    case prMark:
        return PARENB | CMSPAR | PARODD;
    case prSpace:
        return PARENB | CMSPAR;
    case prNone:
        break;
    }
    return 0;
}

// The rate's own constant where it has one, so that the settings read back as the C
// library and Qt SerialPort write them; any other rate as a number.
tcflag_t RateFlag(std::int32_t Rate) {
    switch (Rate) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return BOTHER;
    }
}

termios2 Wanted(const termios2& Current, const TComPortSettings& Settings) {
    const std::int32_t rate = BaudRateValue(Settings.BaudRate, Settings.CustomBaudRate);
    termios2 wanted = Current;
    wanted.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | ControlledIFlags);
    // As Qt SerialPort sets it: with parity not tested, only framing errors are ignored.
    wanted.c_iflag |= IGNPAR;
    if (Settings.FlowControl.XonXoffOut) {
        wanted.c_iflag |= IXON;
    }
    if (Settings.FlowControl.XonXoffIn) {
        wanted.c_iflag |= IXOFF;
    }
    wanted.c_oflag &= ~OPOST;
    wanted.c_lflag &= ~(ECHONL | ControlledLFlags);
    wanted.c_cflag &= ~(ControlledCFlags | CBAUD | CIBAUD);
    wanted.c_cflag |= CLOCAL | CREAD | DataBitsFlag(Settings.DataBits) |
                      ParityFlags(Settings.Parity.Bits) | RateFlag(rate);
    if (Settings.StopBits == sbTwoStopBits) {
        wanted.c_cflag |= CSTOPB;
    }
    // One flag covers both directions of the RTS/CTS handshake.
    if (Settings.FlowControl.OutCTSFlow || Settings.FlowControl.ControlRTS == rtsHandshake) {
        wanted.c_cflag |= CRTSCTS;
    }
    wanted.c_ispeed = static_cast<speed_t>(rate);
    wanted.c_ospeed = static_cast<speed_t>(rate);
    wanted.c_cc[VSTART] = Settings.FlowControl.XonChar;
    wanted.c_cc[VSTOP] = Settings.FlowControl.XoffChar;
    wanted.c_cc[VMIN] = 0;
    wanted.c_cc[VTIME] = 0;
    return wanted;
}

} // namespace

bool TTerminalLine::Apply(int Handle, const TComPortSettings& Settings) {
    termios2 current{};
    if (::ioctl(Handle, TCGETS2, &current) != 0) {
        return false;
    }
    const termios2 wanted = Wanted(current, Settings);
    return ::ioctl(Handle, TCSETS2, &wanted) == 0;
}

bool TTerminalLine::Holds(int Handle, const TComPortSettings& Settings) {
    termios2 applied{};
    if (::ioctl(Handle, TCGETS2, &applied) != 0) {
        return false;
    }
    const termios2 wanted = Wanted(applied, Settings);
    return (applied.c_cflag & ControlledCFlags) == (wanted.c_cflag & ControlledCFlags) &&
           (applied.c_iflag & ControlledIFlags) == (wanted.c_iflag & ControlledIFlags) &&
           (applied.c_lflag & ControlledLFlags) == (wanted.c_lflag & ControlledLFlags) &&
           applied.c_cc[VSTART] == wanted.c_cc[VSTART] &&
           applied.c_cc[VSTOP] == wanted.c_cc[VSTOP] && applied.c_ospeed == wanted.c_ospeed &&
           applied.c_ispeed == wanted.c_ispeed;
}

QByteArray TTerminalLine::Save(int Handle) {
    termios2 settings{};
    if (::ioctl(Handle, TCGETS2, &settings) != 0) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(&settings), sizeof settings);
}

void TTerminalLine::Restore(int Handle, const QByteArray& Saved) {
    termios2 settings{};
    if (Saved.size() != static_cast<qsizetype>(sizeof settings)) {
        return;
    }
    std::memcpy(&settings, Saved.constData(), sizeof settings);
    ::ioctl(Handle, TCSETS2, &settings);
}
