#include "LineSpeed.h"

// The kernel's own termios2 carries the rate as a number; it cannot share a translation
// unit with the C library's <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

int LineSpeed(int Handle) {
    termios2 settings{};
    if (::ioctl(Handle, TCGETS2, &settings) != 0) {
        return -1;
    }
    return static_cast<int>(settings.c_ospeed);
}
