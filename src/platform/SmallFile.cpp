#include "SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* KindOf(mode_t Mode) {
    if (S_ISFIFO(Mode)) {
        return "a FIFO";
    }
    if (S_ISDIR(Mode)) {
        return "a directory";
    }
    if (S_ISCHR(Mode)) {
        return "a character device";
    }
    if (S_ISBLK(Mode)) {
        return "a block device";
    }
    if (S_ISSOCK(Mode)) {
        return "a socket";
    }
    return "not a regular file";
}

TSmallFile::TResult Refused(std::string Problem) {
    return {TSmallFile::TOutcome::Refused, {}, std::move(Problem)};
}

std::string NotRegular(mode_t Mode) {
    const std::string kind = KindOf(Mode);
    return kind.starts_with("not ") ? "is " + kind : "is " + kind + ", not a regular file";
}

std::string TooLarge(std::size_t Limit) {
    return "is larger than " + TSmallFile::LimitText(Limit);
}

class TDescriptor {
public:
    explicit TDescriptor(int Fd) : FFd(Fd) {}
    ~TDescriptor() {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

} // namespace

TSmallFile::TResult TSmallFile::Read(const std::string& Path, std::size_t Limit) {
    struct stat named = {};
    if (::stat(Path.c_str(), &named) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return Refused(std::strerror(errno));
    }
    if (!S_ISREG(named.st_mode)) {
        return Refused(NotRegular(named.st_mode));
    }
    if (static_cast<std::uintmax_t>(named.st_size) > Limit) {
        return Refused(TooLarge(Limit));
    }

    const TDescriptor file(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Fd() < 0) {
        if (errno == ENOENT) {
            return {};
        }
        return Refused(std::strerror(errno));
    }
    struct stat opened = {};
    if (::fstat(file.Fd(), &opened) != 0) {
        return Refused(std::strerror(errno));
    }
    if (!S_ISREG(opened.st_mode)) {
        return Refused(NotRegular(opened.st_mode));
    }
    if (static_cast<std::uintmax_t>(opened.st_size) > Limit) {
        return Refused(TooLarge(Limit));
    }
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        return Refused("changed while it was being opened");
    }

    // Room for the size the file had and one byte more, to see it end; a file that grows
    // meanwhile is read on up to one byte past the limit.
    TResult result{TOutcome::Read, {}, {}};
    result.Text.resize(static_cast<std::size_t>(opened.st_size) + 1);
    std::size_t held = 0;
    for (;;) {
        if (held == result.Text.size()) {
            if (held > Limit) {
                break;
            }
            result.Text.resize(std::min(2 * held, Limit + 1));
        }
        const ssize_t count =
            ::read(file.Fd(), result.Text.data() + held, result.Text.size() - held);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Refused(std::strerror(errno));
        }
        if (count == 0) {
            break;
        }
        held += static_cast<std::size_t>(count);
    }
    if (held > Limit) {
        return Refused(TooLarge(Limit));
    }
    result.Text.resize(held);
    result.Text.shrink_to_fit();
    return result;
}

std::string TSmallFile::LimitText(std::size_t Limit) {
    constexpr std::size_t KiB = 1024;
    if (Limit >= KiB * KiB && Limit % (KiB * KiB) == 0) {
        return std::to_string(Limit / (KiB * KiB)) + " MiB";
    }
    if (Limit >= KiB && Limit % KiB == 0) {
        return std::to_string(Limit / KiB) + " KiB";
    }
    return std::to_string(Limit) + (Limit == 1 ? " byte" : " bytes");
}
