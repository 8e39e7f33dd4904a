#include "FileReplacement.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file the text belongs in: Path with every symbolic link in its place followed. None
// when a link cannot be read or they go round in a loop.
std::optional<QByteArray> FollowLinks(QByteArray Path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info = {};
        if (::lstat(Path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return Path;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(Path.constData(), target, sizeof target);
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) {
            return std::nullopt;
        }
        QByteArray next(target, length);
        if (!next.startsWith('/')) {
            // Relative to the folder that holds the link.
            const qsizetype slash = Path.lastIndexOf('/');
            next.prepend(slash < 0 ? QByteArray() : Path.left(slash + 1));
        }
        Path = next;
    }
    return std::nullopt;
}

// The umask as the kernel shows it (Linux 4.7 on): none when the line is missing or unclear.
std::optional<mode_t> ShownUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0) {
            continue;
        }
        const char* digits = line.c_str() + 6;
        char* end = nullptr;
        errno = 0;
        const unsigned long mask = std::strtoul(digits, &end, 8);
        if (errno != 0 || end == digits || *end != '\0' || mask > 0777) {
            return std::nullopt;
        }
        return static_cast<mode_t>(mask);
    }
    return std::nullopt;
}

// What the umask leaves of 0666. The umask is the whole process's: setting it to learn it
// would let a file another thread creates meanwhile miss it, so that is done only on a kernel
// that does not show it.
mode_t CreationMode() {
    std::optional<mode_t> mask = ShownUmask();
    if (!mask) {
        mask = ::umask(0);
        ::umask(*mask);
    }
    return 0666 & ~*mask;
}

bool WriteAll(int Handle, const QByteArray& Contents) {
    const char* data = Contents.constData();
    qsizetype left = Contents.size();
    while (left > 0) {
        const ssize_t written = ::write(Handle, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool ReplaceFile(const QString& Path, const QByteArray& Contents) {
    const std::optional<QByteArray> target = FollowLinks(QFile::encodeName(Path));
    if (!target) {
        return false;
    }
    struct stat old = {};
    const bool exists = ::stat(target->constData(), &old) == 0;
    if (!exists && errno != ENOENT) {
        return false;
    }
    if (exists) {
        // As the profile functions have always refused a read-only file, whoever asks.
        const bool writableByAnyone = (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
        if (!S_ISREG(old.st_mode) || !writableByAnyone ||
            ::faccessat(AT_FDCWD, target->constData(), W_OK, AT_EACCESS) != 0) {
            return false;
        }
    }

    QByteArray temporary = *target + ".XXXXXX";
    const int handle = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (handle < 0) {
        return false;
    }
    struct stat made = {};
    bool done = WriteAll(handle, Contents) &&
                ::fchmod(handle, exists ? (old.st_mode & 07777) : CreationMode()) == 0 &&
                ::fstat(handle, &made) == 0;
    if (done && exists && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
        done = ::fchown(handle, old.st_uid, old.st_gid) == 0;
    }
    done = ::fsync(handle) == 0 && done;
    done = ::close(handle) == 0 && done;
    done = done && ::rename(temporary.constData(), target->constData()) == 0;
    if (!done) {
        ::unlink(temporary.constData());
    }
    return done;
}
