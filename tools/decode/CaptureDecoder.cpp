#include "CaptureDecoder.h"

#include "CaptureReader.h"
#include "CaptureRecorder.h"
#include "StatusCsv.h"
#include "StatusJson.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Large enough that system calls cost little against the decoding, small
// enough that a live line still shows its frames without delay when flushed.
constexpr std::size_t BlockSize = 64 * 1024;

} // namespace

TCaptureDecoder::TCaptureDecoder(std::FILE* Output, std::string DecimalSeparator, TOutput Kind,
                                 TClock Clock)
    : FOutput(Output), FKind(Kind), FClock(Clock),
      FDecoder(Kind == TOutput::Csv ? std::string(".") : std::move(DecimalSeparator)),
      FTimeline(std::move(Clock)),
      FAssembler([this](const std::uint8_t* Frame) { WriteFrame(Frame); }) {
    FPending.reserve(BlockSize + 4096);
    if (FKind == TOutput::Csv) {
        AppendStatusCsvHeader(FPending);
    }
}

void TCaptureDecoder::Feed(const std::uint8_t* Data, std::size_t Count) {
    FAssembler.ProcessBytes(Data, Count);
}

int TCaptureDecoder::FeedFrom(int Fd, TCaptureRecorder* Recorder) {
    struct stat info = {};
    const bool live = fstat(Fd, &info) != 0 || !S_ISREG(info.st_mode);
    const auto started = FClock.Now();
    TCaptureReader reader([&](std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data,
                              std::size_t Count) {
        if (Recorder != nullptr) {
            std::uint64_t time = 0;
            if (TimeUs) {
                time = *TimeUs;
            } else if (live) {
                time = static_cast<std::uint64_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(FClock.Now() - started)
                        .count());
            }
            Recorder->Append(time, Data, Count);
        }
        FCaptureUs = TimeUs;
        FTimeline.SetCaptureUs(TimeUs);
        Feed(Data, Count);
        if (live) {
            Flush();
            if (Recorder != nullptr) {
                Recorder->Flush();
            }
        }
        return FOutputError == 0 && (Recorder == nullptr || Recorder->Error() == 0);
    });
    std::vector<std::uint8_t> block(BlockSize);
    int readError = 0;
    for (;;) {
        const ssize_t count = read(Fd, block.data(), block.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            readError = errno;
            break;
        }
        if (count == 0) {
            reader.End();
            break;
        }
        if (!reader.Feed(block.data(), static_cast<std::size_t>(count))) {
            break;
        }
    }
    FInputProblem = reader.Problem();
    return readError;
}

void TCaptureDecoder::ReportSilence(double Seconds) {
    if (FKind != TOutput::Changes) {
        return;
    }
    FTimeline.AddSilence(Seconds, LinkCounts(), FPending);
}

int TCaptureDecoder::Flush() {
    WritePending();
    if (FOutputError == 0 && std::fflush(FOutput) != 0) {
        FOutputError = errno;
    }
    return FOutputError;
}

int TCaptureDecoder::Finish() {
    if (FKind == TOutput::Changes) {
        FTimeline.AddLinkHealth(LinkCounts(), FPending);
    }
    return Flush();
}

void TCaptureDecoder::WriteFrame(const std::uint8_t* Frame) {
    FDecoder.Decode(Frame, FTexts);
    switch (FKind) {
    case TOutput::Frames:
        AppendStatusJson(FPending, FTexts);
        ++FFrameLines;
        break;
    case TOutput::Csv:
        AppendStatusCsvRow(FPending, {FClock.PcTime(), FCaptureUs}, TStatusFields::Parse(Frame),
                           FTexts);
        ++FFrameLines;
        break;
    case TOutput::Changes:
        FTimeline.AddFrame(FTexts, LinkCounts(), FPending);
        break;
    }
    if (FPending.size() >= BlockSize) {
        WritePending();
    }
}

TLinkCounts TCaptureDecoder::LinkCounts() const {
    return {FAssembler.CrcErrorCount(), FAssembler.ResyncCount(), FAssembler.SkippedCount()};
}

void TCaptureDecoder::WritePending() {
    if (FOutputError == 0 && !FPending.empty() &&
        std::fwrite(FPending.data(), 1, FPending.size(), FOutput) != FPending.size()) {
        FOutputError = errno != 0 ? errno : EIO;
    }
    FPending.clear();
}
