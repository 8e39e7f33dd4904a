#pragma once

#include "ComPortSettings.h"

#include <QByteArray>

// The line settings of a serial device, in the kernel's own terms (termios2), so that every
// one of them, the bit rate too whatever its value, reaches the driver in a single request:
// the line never runs at a rate, or with a framing, that was not asked for. Its own unit
// because the kernel's termios cannot share one with the C library's <termios.h>.
class TTerminalLine {
public:
    // Puts the line of the terminal Handle into raw mode (no byte ends or edits the input,
    // NUL bytes stay, parity errors are not tested, every read returns at once with what has
    // arrived) with the rate, framing and flow control of Settings, in one request. False
    // when the driver refuses the request as a whole.
    static bool Apply(int Handle, const TComPortSettings& Settings);
    // Whether the line now has what Apply asked for. A driver takes the part of a request it
    // can do and silently keeps its own for the rest (a pseudo-terminal has no parity, for
    // one); only reading the settings back shows it.
    static bool Holds(int Handle, const TComPortSettings& Settings);
    // The line's settings as they are, to be put back with Restore; empty when they cannot
    // be read.
    static QByteArray Save(int Handle);
    static void Restore(int Handle, const QByteArray& Saved);
};
