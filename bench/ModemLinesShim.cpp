// Loaded with LD_PRELOAD into a serial terminal measured beside the monitor: a
// pseudo-terminal has no modem lines, and a program that reads or sets them
// (DTR, RTS, CTS...) takes the refusal for a failed port and closes it. Only
// those requests are made to succeed, the lines reading as all inactive; every
// other request goes through unchanged. Not part of any program.

#include <asm/ioctls.h>
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>

extern "C" int ioctl(int Fd, unsigned long Request, ...) {
    using TIoctl = int (*)(int, unsigned long, void*);
    static const auto next = reinterpret_cast<TIoctl>(dlsym(RTLD_NEXT, "ioctl"));
    va_list arguments;
    va_start(arguments, Request);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    const int result = next(Fd, Request, argument);
    const bool modemLines =
        Request == TIOCMGET || Request == TIOCMSET || Request == TIOCMBIS || Request == TIOCMBIC;
    if (result != 0 && modemLines && (errno == ENOTTY || errno == EINVAL)) {
        if (Request == TIOCMGET && argument != nullptr) {
            *static_cast<int*>(argument) = 0;
        }
        return 0;
    }
    return result;
}
