#include "CaptureRecorder.h"

#include "TimedCapture.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

TCaptureRecorder::~TCaptureRecorder() {
    Close();
}

int TCaptureRecorder::Create(const std::string& Path) {
    Close();
    FError = 0;
    FFd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0) {
        FError = errno;
        return FError;
    }
    FPending.assign(TTimedCapture::MAGIC);
    return Flush();
}

void TCaptureRecorder::Append(std::uint64_t TimeUs, const std::uint8_t* Data, std::size_t Count) {
    if (Count == 0) {
        return;
    }
    TTimedCapture::AppendRecord(FPending, TimeUs, Data, Count);
    if (FPending.size() >= BlockSize) {
        Flush();
    }
}

int TCaptureRecorder::Flush() {
    const char* data = FPending.data();
    std::size_t left = FPending.size();
    while (FError == 0 && FFd >= 0 && left > 0) {
        const ssize_t written = ::write(FFd, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            FError = written < 0 ? errno : EIO;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    FPending.clear();
    return FError;
}

int TCaptureRecorder::Close() {
    if (FFd < 0) {
        return FError;
    }
    Flush();
    if (::close(FFd) != 0 && FError == 0) {
        FError = errno;
    }
    FFd = -1;
    return FError;
}
