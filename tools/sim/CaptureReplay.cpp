#include "CaptureReplay.h"

#include "LineTiming.h"

#include <algorithm>
#include <utility>

namespace {

// Two hundred frames a read; memory stays at that whatever the capture's size.
constexpr std::size_t BlockSize = 16 * 1024;

} // namespace

TCaptureReplay::TCaptureReplay(TByteInput& Input, bool Loop)
    : FInput(Input), FLoop(Loop), FBlock(BlockSize) {
    StartPass();
}

void TCaptureReplay::StartPass() {
    FPassStartUs = FLineFreeUs;
    FPassHasBytes = false;
    FPassHasFirstTime = false;
    FInputEnded = false;
    FProblemsReported = 0;
    FRaw.clear();
    FReader = std::make_unique<TCaptureReader>(
        [this](std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data, std::size_t Count) {
            FPassHasBytes = true;
            if (TimeUs) {
                FPending.push_back({FRecordUs, {Data, Data + Count}});
            } else {
                QueueRaw(Data, Count, false);
            }
            return true;
        },
        [this](std::uint64_t TimeUs, std::uint32_t Length) {
            if (!FPassHasFirstTime) {
                FPassHasFirstTime = true;
                FFirstUs = TimeUs;
            }
            const std::uint64_t recordedUs = TimeUs > FFirstUs ? TimeUs - FFirstUs : 0;
            FRecordUs = FLastUs = std::max(FLastUs, FPassStartUs + recordedUs);
            // A record of no bytes still holds the line's time, unless nothing has gone yet.
            if (Length == 0 && FPassHasBytes) {
                FPending.push_back({FRecordUs, {}});
            }
        });
}

void TCaptureReplay::QueueRaw(const std::uint8_t* Data, std::size_t Count, bool Last) {
    FRaw.insert(FRaw.end(), Data, Data + Count);
    std::size_t at = 0;
    while (FRaw.size() - at >= RAW_PIECE || (Last && at < FRaw.size())) {
        const std::size_t length = std::min(RAW_PIECE, FRaw.size() - at);
        FPending.push_back({0,
                            {FRaw.begin() + static_cast<std::ptrdiff_t>(at),
                             FRaw.begin() + static_cast<std::ptrdiff_t>(at + length)}});
        at += length;
    }
    FRaw.erase(FRaw.begin(), FRaw.begin() + static_cast<std::ptrdiff_t>(at));
}

bool TCaptureReplay::ReadBlock() {
    const std::ptrdiff_t count = FInput.Read(FBlock.data(), FBlock.size());
    if (count < 0) {
        FInputFailed = true;
        return false;
    }
    if (count == 0) {
        FReader->End();
        QueueRaw(nullptr, 0, true);
        FInputEnded = true;
    } else {
        FReader->Feed(FBlock.data(), static_cast<std::size_t>(count));
    }
    FPendingTimed = FReader->Timed();
    ReportProblems();
    return true;
}

void TCaptureReplay::ReportProblems() {
    const auto& problems = FReader->Problems();
    for (; FProblemsReported < problems.size(); ++FProblemsReported) {
        if (FFirstPass && FOnProblem) {
            FOnProblem(problems[FProblemsReported]);
        }
    }
}

bool TCaptureReplay::HasBytes() {
    while (FPending.empty() && !FInputEnded) {
        if (!ReadBlock()) {
            return false;
        }
    }
    return !FPending.empty();
}

bool TCaptureReplay::Next(TTimedCapture::TRecord& Out) {
    while (FPending.empty()) {
        if (FInputFailed) {
            return false;
        }
        if (FInputEnded) {
            // A pass that sent nothing would loop for ever; after a century the schedule
            // would outgrow the clock.
            if (!FLoop || !FPassHasBytes || FLineFreeUs > TTimedCapture::MAX_TIME_US ||
                !FInput.Rewind()) {
                return false;
            }
            FFirstPass = false;
            StartPass();
        }
        if (!ReadBlock()) {
            return false;
        }
    }
    Out = std::move(FPending.front());
    FPending.pop_front();
    if (!FPendingTimed) {
        Out.TimeUs = FLineFreeUs;
    }
    // The line carries one byte after the other.
    FLineFreeUs = std::max(FLineFreeUs, Out.TimeUs) + TLineTiming::AirtimeUs(Out.Bytes.size());
    FByteCount += static_cast<std::int64_t>(Out.Bytes.size());
    return true;
}
