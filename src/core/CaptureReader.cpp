#include "CaptureReader.h"

#include "TimedCapture.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

std::uint64_t ReadLittleEndian(const std::uint8_t* Data, int Bytes) {
    std::uint64_t value = 0;
    for (int i = Bytes - 1; i >= 0; --i) {
        value = (value << 8) | Data[i];
    }
    return value;
}

} // namespace

static_assert(TTimedCapture::RECORD_HEADER_SIZE == 12);

TCaptureReader::TCaptureReader(TPieceHandler OnPiece, TRecordHandler OnRecord)
    : FOnPiece(std::move(OnPiece)), FOnRecord(std::move(OnRecord)) {}

std::string TCaptureReader::Problem() const {
    std::string text;
    for (const std::string& problem : FProblems) {
        if (!text.empty()) {
            text += "; ";
        }
        text += problem;
    }
    return text;
}

bool TCaptureReader::Emit(std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data,
                          std::size_t Count) {
    if (!FStopped && Count > 0 && !FOnPiece(TimeUs, Data, Count)) {
        FStopped = true;
    }
    return !FStopped;
}

bool TCaptureReader::Feed(const std::uint8_t* Data, std::size_t Count) {
    if (FStopped || Count == 0) { // no bytes may come without a buffer
        return !FStopped;
    }
    if (FState == TState::Magic) {
        const std::string_view magic = TTimedCapture::MAGIC;
        const std::size_t wanted = std::min(Count, magic.size() - FMagicSeen.size());
        if (std::memcmp(Data, magic.data() + FMagicSeen.size(), wanted) == 0) {
            FMagicSeen.append(reinterpret_cast<const char*>(Data), wanted);
            Data += wanted;
            Count -= wanted;
            FOffset += wanted;
            if (FMagicSeen.size() < magic.size()) {
                return true;
            }
            FState = TState::Records;
        } else {
            FState = TState::Raw;
            if (!Emit(std::nullopt, reinterpret_cast<const std::uint8_t*>(FMagicSeen.data()),
                      FMagicSeen.size())) {
                return false;
            }
        }
    }
    if (FState == TState::Raw) {
        FOffset += Count;
        return Emit(std::nullopt, Data, Count);
    }
    return FeedRecords(Data, Count);
}

void TCaptureReader::StartRecord() {
    FTimeUs = ReadLittleEndian(FHeader, 8);
    FLength = FLeft = ReadLittleEndian(FHeader + 8, 4);
    if (FTimeUs > TTimedCapture::MAX_TIME_US) {
        if (!FBeyondSpan) {
            FBeyondSpan = true; // once, as for a record that goes back
            FProblems.push_back("the record at byte " + std::to_string(FRecordOffset) +
                                " is timed more than 100 years into the recording");
        }
        // Its bytes are handed on straight after the record before, as a record's that goes
        // back in time.
        FTimeUs = FLatestUs;
    }
    if (FTimeUs < FLatestUs && !FWentBack) {
        FWentBack = true; // once, not again for every record after it
        FProblems.push_back("the record at byte " + std::to_string(FRecordOffset) +
                            " goes back in time");
    }
    FLatestUs = std::max(FLatestUs, FTimeUs);
    if (FOnRecord) {
        FOnRecord(FTimeUs, static_cast<std::uint32_t>(FLength));
    }
}

bool TCaptureReader::FeedRecords(const std::uint8_t* Data, std::size_t Count) {
    while (Count > 0 && !FStopped) {
        if (FLeft == 0) {
            if (FHeaderHave == 0) {
                FRecordOffset = FOffset;
            }
            const std::size_t taken = std::min(Count, sizeof FHeader - FHeaderHave);
            std::memcpy(FHeader + FHeaderHave, Data, taken);
            FHeaderHave += taken;
            Data += taken;
            Count -= taken;
            FOffset += taken;
            if (FHeaderHave < sizeof FHeader) {
                return true;
            }
            FHeaderHave = 0;
            StartRecord();
            continue;
        }
        const std::size_t taken = static_cast<std::size_t>(std::min<std::uint64_t>(Count, FLeft));
        FLeft -= taken;
        FOffset += taken;
        if (!Emit(FTimeUs, Data, taken)) {
            return false;
        }
        Data += taken;
        Count -= taken;
    }
    return !FStopped;
}

bool TCaptureReader::End() {
    if (FState == TState::Magic) {
        // Too short for the magic line: a raw capture that happens to start like one.
        FState = TState::Raw;
        return Emit(std::nullopt, reinterpret_cast<const std::uint8_t*>(FMagicSeen.data()),
                    FMagicSeen.size());
    }
    if (FState == TState::Records && FHeaderHave > 0) {
        FProblems.push_back("the capture ends inside a record header at byte " +
                            std::to_string(FRecordOffset));
    } else if (FState == TState::Records && FLeft > 0) {
        FProblems.push_back("the record at byte " + std::to_string(FRecordOffset) +
                            " is cut short: " + std::to_string(FLength - FLeft) + " of " +
                            std::to_string(FLength) + " bytes");
    }
    return !FStopped;
}
