#include "PseudoTerminal.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <chrono>
#include <thread>

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

TPseudoTerminal::TPseudoTerminal() {
    char name[256] = {};
    if (::openpty(&FMaster, &FSlave, name, nullptr, nullptr) == 0) {
        FPath = QString::fromLocal8Bit(name);
    } else {
        FMaster = FSlave = -1;
    }
}

TPseudoTerminal::~TPseudoTerminal() {
    CloseMaster();
    if (FSlave >= 0) {
        ::close(FSlave);
    }
}

bool TPseudoTerminal::Write(const QByteArray& Bytes) {
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t written = ::write(FMaster, Bytes.constData() + done, Bytes.size() - done);
        if (written < 0 && errno != EINTR) {
            return false;
        }
        done += written > 0 ? written : 0;
    }
    return true;
}

int TPseudoTerminal::Queued() const {
    int count = 0;
    return ::ioctl(FSlave, FIONREAD, &count) == 0 ? count : -1;
}

bool TPseudoTerminal::WaitQueued(int Count) const {
    // The pty moves written bytes to the slave's queue from a kernel worker.
    const QDeadlineTimer deadline(5000);
    while (Queued() < Count) {
        if (deadline.hasExpired()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void TPseudoTerminal::CloseMaster() {
    if (FMaster >= 0) {
        ::close(FMaster);
        FMaster = -1;
    }
}
