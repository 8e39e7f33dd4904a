#include "CaptureDecoder.h"

#include "StatusJson.h"

#include <cerrno>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Large enough that system calls cost little against the decoding, small
// enough that a live line still shows its frames without delay when flushed.
constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

TCaptureDecoder::TCaptureDecoder(std::FILE* Output, std::string DecimalSeparator)
    : FOutput(Output), FDecoder(std::move(DecimalSeparator)),
      FAssembler([this](const std::uint8_t* Frame) { WriteFrame(Frame); }) {
    FPending.reserve(BlockSize + 4096);
}

void TCaptureDecoder::Feed(const std::uint8_t* Data, std::size_t Count) {
    FAssembler.ProcessBytes(Data, Count);
}

int TCaptureDecoder::FeedFrom(int Fd) {
    std::vector<std::uint8_t> block(BlockSize);
    while (FOutputError == 0) {
        const ssize_t count = read(Fd, block.data(), block.size());
        if (count == 0) {
            return 0;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        Feed(block.data(), static_cast<std::size_t>(count));
    }
    return 0;
}

int TCaptureDecoder::Flush() {
    WritePending();
    if (FOutputError == 0 && std::fflush(FOutput) != 0) {
        FOutputError = errno;
    }
    return FOutputError;
}

void TCaptureDecoder::WriteFrame(const std::uint8_t* Frame) {
    FDecoder.Decode(Frame, FTexts);
    AppendStatusJson(FPending, FTexts);
    ++FLineCount;
    if (FPending.size() >= BlockSize) {
        WritePending();
    }
}

void TCaptureDecoder::WritePending() {
    if (FOutputError == 0 && !FPending.empty() &&
        std::fwrite(FPending.data(), 1, FPending.size(), FOutput) != FPending.size()) {
        FOutputError = errno != 0 ? errno : EIO;
    }
    FPending.clear();
}
