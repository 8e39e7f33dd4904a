#include "CaptureReplay.h"

#include "LineTiming.h"

#include <algorithm>
#include <utility>

TCaptureReplay::TCaptureReplay(TTimedCapture::TContents Contents, bool Loop)
    : FContents(std::move(Contents)), FLoop(Loop) {
    // Nothing to send would otherwise loop for ever.
    const bool empty = std::all_of(FContents.Records.begin(), FContents.Records.end(),
                                   [](const auto& Record) { return Record.Bytes.empty(); });
    if (empty) {
        FContents.Records.clear();
    }
}

bool TCaptureReplay::Next(TTimedCapture::TRecord& Out) {
    if (FRecord == FContents.Records.size()) {
        if (!FLoop || FContents.Records.empty()) {
            return false;
        }
        FRecord = 0;
        FOffset = 0;
        FPassStartUs = FLineFreeUs;
    }
    const TTimedCapture::TRecord& record = FContents.Records[FRecord];
    if (FContents.Timed) {
        const std::uint64_t firstUs = FContents.Records.front().TimeUs;
        // A record stamped before its predecessor goes out straight after it.
        const std::uint64_t recordedUs = record.TimeUs > firstUs ? record.TimeUs - firstUs : 0;
        FLastUs = std::max(FLastUs, FPassStartUs + recordedUs);
        Out = {FLastUs, record.Bytes};
        ++FRecord;
    } else {
        const std::size_t length = std::min(RAW_PIECE, record.Bytes.size() - FOffset);
        Out.TimeUs = FLineFreeUs;
        Out.Bytes.assign(record.Bytes.begin() + FOffset, record.Bytes.begin() + FOffset + length);
        FOffset += length;
        if (FOffset == record.Bytes.size()) {
            ++FRecord;
            FOffset = 0;
        }
    }
    FLineFreeUs = std::max(FLineFreeUs, Out.TimeUs + TLineTiming::AirtimeUs(Out.Bytes.size()));
    FByteCount += static_cast<std::int64_t>(Out.Bytes.size());
    return true;
}
