#include "PseudoTerminalSink.h"

#include "StopSignal.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long a program that has the port open but does not read may hold up the
// line before the rest of a piece is dropped, as a full receive buffer would.
constexpr int StalledReaderMs = 250;
constexpr auto ReaderPollPeriod = std::chrono::milliseconds(10);
constexpr auto DrainLimit = std::chrono::seconds(1);

QString SystemError(int Error) {
    return QString::fromLocal8Bit(std::strerror(Error));
}

} // namespace

TPseudoTerminalSink::~TPseudoTerminalSink() {
    if (!FLinkPath.isEmpty()) {
        // Only our own link: someone may have put another in its place meanwhile.
        const QByteArray link = QFile::encodeName(FLinkPath);
        char target[PATH_MAX];
        const ssize_t length = readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, length) == QFile::encodeName(FSlavePath)) {
            unlink(link.constData());
        }
    }
    if (FMaster >= 0) {
        close(FMaster);
    }
}

bool TPseudoTerminalSink::Open() {
    int slave = -1;
    char name[PATH_MAX] = {};
    if (openpty(&FMaster, &slave, name, nullptr, nullptr) != 0) {
        FError = QStringLiteral("cannot create a pseudo-terminal: ") + SystemError(errno);
        return false;
    }
    termios settings = {};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    cfsetispeed(&settings, B19200);
    cfsetospeed(&settings, B19200);
    const bool raw = tcsetattr(slave, TCSANOW, &settings) == 0;
    const int rawError = errno;
    // The settings stay with the terminal while the master is open; the slave
    // itself is for the reading program to open.
    close(slave);
    if (!raw) {
        FError =
            QStringLiteral("cannot put the pseudo-terminal in raw mode: ") + SystemError(rawError);
        return false;
    }
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    FSlavePath = QFile::decodeName(name);
    return true;
}

bool TPseudoTerminalSink::MakeLink(const QString& Path) {
    const QByteArray link = QFile::encodeName(Path);
    struct stat info = {};
    if (lstat(link.constData(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            FError = Path + QStringLiteral(" exists and is not a symbolic link; not replacing it");
            return false;
        }
    } else if (errno != ENOENT) {
        FError = QStringLiteral("cannot make the link ") + Path + QStringLiteral(": ") +
                 SystemError(errno);
        return false;
    }
    // Made under a temporary name and renamed over the old link, so the path
    // never points nowhere.
    const QByteArray temporary = link + ".new-" + QByteArray::number(getpid());
    unlink(temporary.constData());
    if (symlink(QFile::encodeName(FSlavePath).constData(), temporary.constData()) != 0 ||
        rename(temporary.constData(), link.constData()) != 0) {
        FError = QStringLiteral("cannot make the link ") + Path + QStringLiteral(": ") +
                 SystemError(errno);
        unlink(temporary.constData());
        return false;
    }
    FLinkPath = Path;
    return true;
}

bool TPseudoTerminalSink::HasReader() const {
    // The master reports a hang-up for as long as nobody has the slave open.
    pollfd master = {FMaster, 0, 0};
    return poll(&master, 1, 0) == 0 || !(master.revents & POLLHUP);
}

bool TPseudoTerminalSink::WaitForReader() {
    while (!HasReader()) {
        if (!TStopSignal::SleepUntil(std::chrono::steady_clock::now() + ReaderPollPeriod)) {
            return false;
        }
    }
    return true;
}

bool TPseudoTerminalSink::Write(const TTimedCapture::TRecord& Chunk) {
    const std::uint8_t* data = Chunk.Bytes.data();
    std::size_t left = Chunk.Bytes.size();
    if (!HasReader()) {
        FDropped += static_cast<std::int64_t>(left);
        return true;
    }
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(StalledReaderMs);
    while (left > 0) {
        const ssize_t written = write(FMaster, data, left);
        if (written > 0) {
            data += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN) {
            FError = QStringLiteral("writing to ") + FSlavePath + QStringLiteral(": ") +
                     SystemError(errno);
            return false;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        pollfd fds[2] = {{FMaster, POLLOUT, 0}, {TStopSignal::Fd(), POLLIN, 0}};
        if (wait.count() <= 0 || TStopSignal::Requested() ||
            poll(fds, TStopSignal::Fd() >= 0 ? 2 : 1, static_cast<int>(wait.count())) <= 0 ||
            (fds[0].revents & POLLHUP) || !(fds[0].revents & POLLOUT)) {
            FDropped += static_cast<std::int64_t>(left);
            return true;
        }
    }
    return true;
}

void TPseudoTerminalSink::Drain() {
    if (!HasReader()) {
        return;
    }
    // The count of unread bytes is asked on a slave descriptor of our own.
    const int slave =
        open(QFile::encodeName(FSlavePath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) {
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + DrainLimit;
    // Twice empty in a row: bytes just written may still be on their way into the queue.
    int emptyChecks = 0;
    while (emptyChecks < 2 && std::chrono::steady_clock::now() < giveUp) {
        int unread = 0;
        if (ioctl(slave, FIONREAD, &unread) != 0) {
            break;
        }
        emptyChecks = unread == 0 ? emptyChecks + 1 : 0;
        if (!TStopSignal::SleepUntil(std::chrono::steady_clock::now() + ReaderPollPeriod)) {
            break;
        }
    }
    close(slave);
}
