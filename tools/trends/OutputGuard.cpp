#include "OutputGuard.h"

#include "TimedCapture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the regular file Path starts with a timed capture's first line. Opened without
// waiting, and only read when it is the regular file that was looked at.
bool HoldsCapture(const std::string& Path, const struct stat& Looked) {
    const int handle = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        return false;
    }
    std::array<char, TTimedCapture::MAGIC.size()> start{};
    struct stat opened = {};
    std::size_t got = 0;
    if (::fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) &&
        opened.st_dev == Looked.st_dev && opened.st_ino == Looked.st_ino) {
        while (got < start.size()) {
            const ssize_t count = ::read(handle, start.data() + got, start.size() - got);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            got += static_cast<std::size_t>(count);
        }
    }
    ::close(handle);
    return got == start.size() &&
           std::equal(start.begin(), start.end(), TTimedCapture::MAGIC.begin());
}

} // namespace

TOutputGuard TOutputGuard::ForInput(int InputFd) {
    TOutputGuard guard;
    struct stat info = {};
    if (::fstat(InputFd, &info) == 0 && S_ISREG(info.st_mode)) {
        guard.FInput = TIdentity{info.st_dev, info.st_ino};
    }
    return guard;
}

std::string TOutputGuard::Refusal(const std::string& Path) const {
    struct stat info = {};
    // Links followed: a link's target is what would be written.
    if (::stat(Path.c_str(), &info) != 0) {
        return {};
    }
    if (FInput && info.st_dev == FInput->Device && info.st_ino == FInput->Inode) {
        return "it is the capture being read";
    }
    if (S_ISREG(info.st_mode) && HoldsCapture(Path, info)) {
        return "it holds a timed capture";
    }
    return {};
}
