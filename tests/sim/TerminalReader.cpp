/*
 * Gathers a terminal's bytes in one buffer that lives as long as the reader, so a later call also
 * counts what earlier calls brought in. Each read waits in poll against a steady-clock deadline,
 * and the descriptor closes with the object. After a failed open the reads return the empty buffer
 * at once.
 */
#include "TerminalReader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

TTerminalReader::TTerminalReader(const QString& Path) {
    FFd = open(QFile::encodeName(Path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FFd < 0) {
        return;
    }
    termios settings = {};
    tcgetattr(FFd, &settings);
    cfmakeraw(&settings);
    tcsetattr(FFd, TCSANOW, &settings);
}

TTerminalReader::~TTerminalReader() {
    if (FFd >= 0) {
        close(FFd);
    }
}

const std::vector<std::uint8_t>& TTerminalReader::ReadAtLeast(std::size_t Count,
                                                              std::chrono::milliseconds Limit) {
    const auto giveUp = std::chrono::steady_clock::now() + Limit;
    while (FFd >= 0 && !FEnded && FBytes.size() < Count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        pollfd fd = {FFd, POLLIN, 0};
        // Less than a whole millisecond left rounds down to 0 and ends the wait; so does a poll
        // cut short by a signal, leaving fewer than Count bytes.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        std::uint8_t buffer[4096];
        const ssize_t got = read(FFd, buffer, sizeof buffer);
        if (got > 0) {
            FBytes.insert(FBytes.end(), buffer, buffer + got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The master side closed: EIO on a pseudo-terminal.
            FEnded = true;
        }
    }
    return FBytes;
}

const std::vector<std::uint8_t>& TTerminalReader::ReadToEnd(std::chrono::milliseconds Limit) {
    return ReadAtLeast(SIZE_MAX, Limit);
}
