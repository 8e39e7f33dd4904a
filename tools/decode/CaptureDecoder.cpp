#include "CaptureDecoder.h"

#include "CaptureReader.h"
#include "CaptureRecorder.h"
#include "StatusCsv.h"
#include "StatusJson.h"

#include <algorithm>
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
    FPending.resize(BlockSize + 4096);
    if (FKind == TOutput::Csv) {
        AppendStatusCsvHeader(FLines);
        AddLines();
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
    FTimeline.AddSilence(Seconds, LinkCounts(), FLines);
    AddLines();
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
        FTimeline.AddLinkHealth(LinkCounts(), FLines);
        AddLines();
    }
    return Flush();
}

void TCaptureDecoder::WriteFrame(const std::uint8_t* Frame) {
    switch (FKind) {
    case TOutput::Frames: {
        // A line needs the texts only until it is written: views spare copying them,
        // and the line is written in place.
        FDecoder.Decode(Frame, FViews);
        char* const room = PendingRoom(StatusJsonRoom(FViews));
        FPendingSize = static_cast<std::size_t>(WriteStatusJson(room, FViews) - FPending.data());
        ++FFrameLines;
        break;
    }
    case TOutput::Csv:
        FDecoder.Decode(Frame, FTexts);
        AppendStatusCsvRow(FLines, {FClock.PcTime(), FCaptureUs}, TStatusFields::Parse(Frame),
                           FTexts);
        AddLines();
        ++FFrameLines;
        break;
    case TOutput::Changes:
        FDecoder.Decode(Frame, FTexts);
        FTimeline.AddFrame(FTexts, LinkCounts(), FLines);
        AddLines();
        break;
    }
    if (FPendingSize >= BlockSize) {
        WritePending();
    }
}

TLinkCounts TCaptureDecoder::LinkCounts() const {
    return {FAssembler.CrcErrorCount(), FAssembler.ResyncCount(), FAssembler.SkippedCount()};
}

char* TCaptureDecoder::PendingRoom(std::size_t Bytes) {
    if (FPending.size() - FPendingSize < Bytes) {
        FPending.resize(FPendingSize + Bytes);
    }
    return FPending.data() + FPendingSize;
}

void TCaptureDecoder::AddLines() {
    std::copy(FLines.begin(), FLines.end(), PendingRoom(FLines.size()));
    FPendingSize += FLines.size();
    FLines.clear();
}

void TCaptureDecoder::WritePending() {
    if (FOutputError == 0 && FPendingSize > 0 &&
        std::fwrite(FPending.data(), 1, FPendingSize, FOutput) != FPendingSize) {
        FOutputError = errno != 0 ? errno : EIO;
    }
    FPendingSize = 0;
}
