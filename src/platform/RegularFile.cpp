#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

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

std::string NotRegular(mode_t Mode) {
    const std::string kind = KindOf(Mode);
    return kind.starts_with("not ") ? "is " + kind : "is " + kind + ", not a regular file";
}

} // namespace

TRegularFile::TRegularFile(TOutcome Outcome, std::string Problem)
    : FOutcome(Outcome), FProblem(std::move(Problem)) {}

TRegularFile::TRegularFile(TRegularFile&& Other) noexcept
    : FOutcome(Other.FOutcome), FProblem(std::move(Other.FProblem)),
      FFd(std::exchange(Other.FFd, -1)), FSize(Other.FSize) {}

TRegularFile::~TRegularFile() {
    if (FFd >= 0) {
        ::close(FFd);
    }
}

TRegularFile TRegularFile::Open(const std::string& Path, std::uintmax_t Limit) {
    const auto failed = [](int Error) {
        return TRegularFile(Error == ENOENT ? TOutcome::Missing : TOutcome::Refused,
                            std::strerror(Error));
    };
    struct stat named = {};
    if (::stat(Path.c_str(), &named) != 0) {
        return failed(errno);
    }
    if (!S_ISREG(named.st_mode)) {
        return {TOutcome::Refused, NotRegular(named.st_mode)};
    }
    if (static_cast<std::uintmax_t>(named.st_size) > Limit) {
        return {TOutcome::TooLarge, {}};
    }

    TRegularFile file(TOutcome::Opened, {});
    file.FFd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.FFd < 0) {
        return failed(errno);
    }
    struct stat opened = {};
    if (::fstat(file.FFd, &opened) != 0) {
        return failed(errno);
    }
    if (!S_ISREG(opened.st_mode)) {
        return {TOutcome::Refused, NotRegular(opened.st_mode)};
    }
    if (static_cast<std::uintmax_t>(opened.st_size) > Limit) {
        return {TOutcome::TooLarge, {}};
    }
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        return {TOutcome::Refused, "changed while it was being opened"};
    }
    file.FSize = static_cast<std::uintmax_t>(opened.st_size);
    return file;
}
