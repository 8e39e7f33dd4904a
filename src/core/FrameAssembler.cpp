#include "FrameAssembler.h"

#include "Crc8.h"

#include <algorithm>
#include <cstring>
#include <utility>

TFrameAssembler::TFrameAssembler(TPacketHandler OnPacket) : FOnPacket(std::move(OnPacket)) {}

void TFrameAssembler::ProcessByte(std::uint8_t Value) {
    ++FByteCount;
    if (FBufPos == 0 && Value != FRAME_SYNC) {
        ++FSkippedCount;
        return;
    }
    FStorage[FStart + FBufPos++] = Value;
    if (FBufPos == FRAME_SIZE) {
        CompleteFrame();
    }
}

void TFrameAssembler::ProcessBytes(const std::uint8_t* Data, std::size_t Count) {
    while (Count > 0) {
        if (FBufPos == 0) {
            const void* sync = std::memchr(Data, FRAME_SYNC, Count);
            const std::size_t skipped =
                sync ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(sync) - Data)
                     : Count;
            FByteCount += static_cast<std::int64_t>(skipped);
            FSkippedCount += static_cast<std::int64_t>(skipped);
            Data += skipped;
            Count -= skipped;
            if (Count == 0) {
                return;
            }
        }
        const std::size_t taken = std::min(Count, static_cast<std::size_t>(FRAME_SIZE - FBufPos));
        std::memcpy(FStorage + FStart + FBufPos, Data, taken);
        FBufPos += static_cast<int>(taken);
        FByteCount += static_cast<std::int64_t>(taken);
        Data += taken;
        Count -= taken;
        if (FBufPos == FRAME_SIZE) {
            CompleteFrame();
        }
    }
}

void TFrameAssembler::CompleteFrame() {
    ++FPacketCount;
    const std::uint8_t* frame = FStorage + FStart;
    std::uint8_t crc = FCrc;
    UpdateCrc8(frame + FCrcLength, static_cast<std::size_t>(CHECKSUM_LENGTH - FCrcLength), crc);
    FCrc = 0;
    FCrcLength = 0;
    if (crc == frame[FRAME_SIZE - 1]) {
        ++FValidCount;
        const std::int64_t discards = FSkippedCount + CrcErrorCount();
        FFollowedDiscard = discards != FDiscardsAtLastFrame;
        FDiscardsAtLastFrame = discards;
        // The frame stays where Buffer() shows it while the handler runs; one that a
        // resynchronisation left further up moves down to where the next frame starts.
        if (FStart != 0) {
            std::memmove(FStorage, frame, FRAME_SIZE);
            frame = FStorage;
        }
        // Back to hunting before the handler runs: should it throw, the next
        // byte still starts a new frame instead of landing past the buffer.
        FBufPos = 0;
        FStart = 0;
        if (FOnPacket) {
            FOnPacket(frame);
        }
        return;
    }
    // Resume from the first later sync byte only; its frame is not checked
    // for completeness here and fails again in turn if it is bad.
    const void* sync = std::memchr(frame + 1, FRAME_SYNC, FRAME_SIZE - 1);
    if (!sync) {
        FBufPos = 0;
        FStart = 0;
        return;
    }
    const int start = static_cast<int>(static_cast<const std::uint8_t*>(sync) - frame);
    // Taking the dropped bytes out of the checksum costs a look-up each; past
    // half the frame, checking the kept bytes afresh costs less.
    if (start < CHECKSUM_LENGTH / 2) {
        FCrc = Crc8WithoutFront(crc, frame, static_cast<std::size_t>(start), CHECKSUM_LENGTH);
        FCrcLength = CHECKSUM_LENGTH - start;
    }
    FStart += start;
    FBufPos = FRAME_SIZE - start;
    if (FStart > FRAME_SIZE) {
        std::memmove(FStorage, FStorage + FStart, static_cast<std::size_t>(FBufPos));
        FStart = 0;
    }
    ++FResyncCount;
}
