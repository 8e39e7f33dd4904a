#include "SmallFile.h"

#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace {

TSmallFile::TResult Refused(std::string Problem) {
    return {TSmallFile::TOutcome::Refused, {}, std::move(Problem)};
}

std::string TooLarge(std::size_t Limit) {
    return "is larger than " + TSmallFile::LimitText(Limit);
}

} // namespace

TSmallFile::TResult TSmallFile::Read(const std::string& Path, std::size_t Limit) {
    const TRegularFile file = TRegularFile::Open(Path, Limit);
    switch (file.Outcome()) {
    case TRegularFile::TOutcome::Opened:
        break;
    case TRegularFile::TOutcome::Missing:
        return {};
    case TRegularFile::TOutcome::Refused:
        return Refused(file.Problem());
    case TRegularFile::TOutcome::TooLarge:
        return Refused(TooLarge(Limit));
    }

    // Room for the size the file had and one byte more, to see it end; a file that grows
    // meanwhile is read on up to one byte past the limit.
    TResult result{TOutcome::Read, {}, {}};
    result.Text.resize(static_cast<std::size_t>(file.Size()) + 1);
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
