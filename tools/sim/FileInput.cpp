/*
 * Reads bytes straight from a POSIX descriptor, with no buffer of its own. A successful Open must
 * come first, as the other calls use FFd. An interrupted open or read is retried until a stop is
 * requested, and a failure leaves its text, built by Failed, in FError.
 */
#include "FileInput.h"

#include "StopSignal.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileInput::~TFileInput() {
    if (FFd >= 0) {
        close(FFd);
    }
}

bool TFileInput::Open(const QString& Path) {
    FPath = Path;
    do { // a FIFO waits here for its writer
        FFd = open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    } while (FFd < 0 && errno == EINTR && !TStopSignal::Requested());
    if (FFd < 0) {
        Failed(errno);
        return false;
    }
    struct stat info = {};
    FRegular = fstat(FFd, &info) == 0 && S_ISREG(info.st_mode);
    return true;
}

std::ptrdiff_t TFileInput::Read(std::uint8_t* Data, std::size_t Count) {
    for (;;) {
        const ssize_t count = read(FFd, Data, Count);
        if (count >= 0) {
            return count;
        }
        if (errno != EINTR) {
            Failed(errno);
            return -1;
        }
        // A signal without a stop request just repeats the read.
        if (TStopSignal::Requested()) {
            return 0; // the run ends as at the end of the file
        }
    }
}

bool TFileInput::Rewind() {
    if (lseek(FFd, 0, SEEK_SET) < 0) {
        Failed(errno);
        return false;
    }
    return true;
}

bool TFileInput::CanRewind() const {
    // A move by zero leaves the position alone, yet fails where seeking is impossible.
    return lseek(FFd, 0, SEEK_CUR) >= 0;
}

void TFileInput::Failed(int Error) {
    FError = QStringLiteral("cannot read ") + FPath + QStringLiteral(": ") +
             QString::fromLocal8Bit(std::strerror(Error));
}
