#pragma once

// The bit rate a tty's settings hold, rates without a termios constant included;
// -1 when they cannot be read.
int LineSpeed(int Handle);
