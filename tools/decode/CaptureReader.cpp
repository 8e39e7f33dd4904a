#include "CaptureReader.h"

#include "TimedCapture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// As the decoder's own blocks: system calls cost little against the decoding.
constexpr std::size_t BlockSize = 64 * 1024;

std::uint64_t ReadLittleEndian(const std::uint8_t* Data, int Bytes) {
    std::uint64_t value = 0;
    for (int i = Bytes - 1; i >= 0; --i) {
        value = (value << 8) | Data[i];
    }
    return value;
}

} // namespace

static_assert(TTimedCapture::RECORD_HEADER_SIZE == 12);

TCaptureReader::TCaptureReader(TPieceHandler OnPiece) : FOnPiece(std::move(OnPiece)) {}

int TCaptureReader::ReadFrom(int Fd) {
    std::vector<std::uint8_t> block(BlockSize);
    while (!FStopped) {
        const ssize_t count = read(Fd, block.data(), block.size());
        if (count == 0) {
            End();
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

bool TCaptureReader::Emit(std::optional<std::uint64_t> TimeUs, const std::uint8_t* Data,
                          std::size_t Count) {
    if (!FStopped && Count > 0 && !FOnPiece(TimeUs, Data, Count)) {
        FStopped = true;
    }
    return !FStopped;
}

bool TCaptureReader::Feed(const std::uint8_t* Data, std::size_t Count) {
    if (FStopped) {
        return false;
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

bool TCaptureReader::FeedRecords(const std::uint8_t* Data, std::size_t Count) {
    while (Count > 0) {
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
            FTimeUs = ReadLittleEndian(FHeader, 8);
            FLength = FLeft = ReadLittleEndian(FHeader + 8, 4);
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
    return true;
}

bool TCaptureReader::End() {
    if (FState == TState::Magic) {
        // Too short for the magic line: a raw capture that happens to start like one.
        FState = TState::Raw;
        return Emit(std::nullopt, reinterpret_cast<const std::uint8_t*>(FMagicSeen.data()),
                    FMagicSeen.size());
    }
    if (FState == TState::Records && FHeaderHave > 0) {
        FProblem =
            "the capture ends inside a record header at byte " + std::to_string(FRecordOffset);
    } else if (FState == TState::Records && FLeft > 0) {
        FProblem = "the record at byte " + std::to_string(FRecordOffset) +
                   " is cut short: " + std::to_string(FLength - FLeft) + " of " +
                   std::to_string(FLength) + " bytes";
    }
    return !FStopped;
}
