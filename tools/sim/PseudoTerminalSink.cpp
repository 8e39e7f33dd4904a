/*
 * Feeds bytes into the master end of a pseudo-terminal and watches over the slave end, where a
 * reading program picks them up. Open must succeed first, since MakeLink needs the slave's path
 * and WaitForReader the open watch it sets up. Write clears out stale bytes before adding new
 * ones, and both Write and Drain judge the reader by time limits on the steady clock. Drain
 * belongs after the last Write, before the destructor closes the descriptors.
 */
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
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long bytes may wait unread, and how long a program whose receive buffer is
// full may hold up the line, before they are dropped.
constexpr int StalledReaderMs = 250;
constexpr auto StalledReader = std::chrono::milliseconds(StalledReaderMs);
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
        // readlink adds no terminating zero, so the length it returns bounds the comparison.
        const ssize_t length = readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, length) == QFile::encodeName(FSlavePath)) {
            unlink(link.constData());
        }
    }
    for (const int descriptor : {FOpenWatch, FSlave, FMaster}) {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
}

bool TPseudoTerminalSink::Open() {
    char name[PATH_MAX] = {};
    if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) {
        FError = QStringLiteral("cannot create a pseudo-terminal: ") + SystemError(errno);
        return false;
    }
    // With a blocking master, write could wait without end for a reader; non-blocking, it returns
    // EAGAIN and Write keeps its own deadline.
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    fcntl(FSlave, F_SETFD, FD_CLOEXEC);
    termios settings = {};
    tcgetattr(FSlave, &settings);
    cfmakeraw(&settings);
    cfsetispeed(&settings, B19200);
    cfsetospeed(&settings, B19200);
    if (tcsetattr(FSlave, TCSANOW, &settings) != 0) {
        FError =
            QStringLiteral("cannot put the pseudo-terminal in raw mode: ") + SystemError(errno);
        return false;
    }
    // Watched from before the path is known to anyone, so no reader's open is missed.
    FOpenWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FOpenWatch < 0 || inotify_add_watch(FOpenWatch, name, IN_OPEN) < 0) {
        FError =
            QStringLiteral("cannot watch the pseudo-terminal for readers: ") + SystemError(errno);
        return false;
    }
    FSlavePath = QFile::decodeName(name);
    // The stall timer starts with an empty queue.
    FLastEmpty = std::chrono::steady_clock::now();
    return true;
}

bool TPseudoTerminalSink::MakeLink(const QString& Path) {
    const QByteArray link = QFile::encodeName(Path);
    struct stat info = {};
    // lstat looks at the link itself, so a link whose target is gone is still found and replaced.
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
    // Clears a leftover of the same name, on which symlink would fail with EEXIST.
    unlink(temporary.constData());
    if (symlink(QFile::encodeName(FSlavePath).constData(), temporary.constData()) != 0 ||
        rename(temporary.constData(), link.constData()) != 0) {
        FError = QStringLiteral("cannot make the link ") + Path + QStringLiteral(": ") +
                 SystemError(errno);
        unlink(temporary.constData());
        return false;
    }
    // Set only after the rename, so the destructor never considers a link this object did not
    // make.
    FLinkPath = Path;
    return true;
}

bool TPseudoTerminalSink::WaitForReader() {
    for (;;) {
        pollfd fds[2] = {{FOpenWatch, POLLIN, 0}, {TStopSignal::Fd(), POLLIN, 0}};
        if (TStopSignal::Requested()) {
            return false;
        }
        // No timeout: an open, a signal or the stop descriptor wakes it, and the loop then looks
        // at the stop request again. The second entry is polled only if it has a descriptor.
        if (poll(fds, TStopSignal::Fd() >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
            return false;
        }
        if (fds[0].revents & POLLIN) {
            // One open is enough. With the watch closed, a later call would see no further opens,
            // so this is for one use.
            close(FOpenWatch);
            FOpenWatch = -1;
            return true;
        }
    }
}

int TPseudoTerminalSink::Unread() const {
    int unread = 0;
    return ioctl(FSlave, FIONREAD, &unread) == 0 ? unread : -1;
}

void TPseudoTerminalSink::DropStaleBytes() {
    const auto now = std::chrono::steady_clock::now();
    const int unread = Unread();
    if (unread <= 0) {
        // A failed count also lands here and restarts the timer.
        FLastEmpty = now;
    } else if (now - FLastEmpty >= StalledReader) {
        // The timer runs from the last check that found the queue empty: empty at 0 ms and 80
        // bytes waiting at 100 and 260 ms means all 80 go at 260.
        tcflush(FSlave, TCIFLUSH);
        FDropped += unread;
        FLastEmpty = now;
    }
}

bool TPseudoTerminalSink::Write(const TTimedCapture::TRecord& Chunk) {
    const std::uint8_t* data = Chunk.Bytes.data();
    std::size_t left = Chunk.Bytes.size();
    DropStaleBytes();
    // One deadline for the whole chunk; partial writes do not extend it.
    const auto giveUp = std::chrono::steady_clock::now() + StalledReader;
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
        // Cut to whole milliseconds, so under 1 ms left counts as no time.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        pollfd fds[2] = {{FMaster, POLLOUT, 0}, {TStopSignal::Fd(), POLLIN, 0}};
        if (wait.count() <= 0 || TStopSignal::Requested() ||
            poll(fds, TStopSignal::Fd() >= 0 ? 2 : 1, static_cast<int>(wait.count())) <= 0 ||
            (fds[0].revents & POLLHUP) || !(fds[0].revents & POLLOUT)) {
            // A drop is a success to the caller: if 30 of 80 bytes went in, 50 are counted as
            // lost. Only a real write error returns false.
            FDropped += static_cast<std::int64_t>(left);
            return true;
        }
    }
    return true;
}

void TPseudoTerminalSink::Drain() {
    const auto giveUp = std::chrono::steady_clock::now() + DrainLimit;
    auto lastProgress = std::chrono::steady_clock::now();
    int previous = Unread();
    // Twice empty in a row: bytes just written may still be on their way into the queue.
    int emptyChecks = 0;
    while (emptyChecks < 2 && std::chrono::steady_clock::now() < giveUp) {
        const int unread = Unread();
        const auto now = std::chrono::steady_clock::now();
        if (unread < 0) {
            break;
        }
        // Only a shrinking queue counts as progress; 250 ms without it ends the wait early, well
        // before DrainLimit.
        if (unread < previous) {
            lastProgress = now;
        } else if (unread > 0 && now - lastProgress >= StalledReader) {
            break; // nobody is reading
        }
        emptyChecks = unread == 0 ? emptyChecks + 1 : 0;
        previous = unread;
        if (!TStopSignal::SleepUntil(now + ReaderPollPeriod)) {
            break;
        }
    }
}
