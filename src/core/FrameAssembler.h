#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Turns the panel's byte stream into checksum-valid 80-byte status frames.
//
// The panel sends frames back to back with nothing between them: a sync byte,
// 78 status bytes and a CRC-8 of the 79 bytes before it. While hunting, every
// byte but the sync byte is dropped; a frame whose checksum fails is searched
// for its first later sync byte and collection resumes from there. The state
// survives any split of the input, so feeding a stream byte by byte or in
// chunks of any size gives the same frames and counters.
//
// A resynchronisation keeps the checksum of the bytes it keeps, and moves the
// frame's start instead of its bytes, so a stream dense in sync bytes (each of
// them a false start) costs a few look-ups a byte rather than a checksum of
// the whole frame a byte.
class TFrameAssembler {
public:
    static constexpr int FRAME_SIZE = 80;
    static constexpr std::uint8_t FRAME_SYNC = 0x49;
    static constexpr std::uint8_t CHECKSUM_LENGTH = FRAME_SIZE - 1;

    // Called once for every frame whose checksum matches, with the whole frame.
    using TPacketHandler = std::function<void(const std::uint8_t* Frame)>;

    explicit TFrameAssembler(TPacketHandler OnPacket = {});

    void ProcessByte(std::uint8_t Value);
    // Same result as ProcessByte on each byte in order, without the per-byte call.
    void ProcessBytes(const std::uint8_t* Data, std::size_t Count);

    int BufPos() const { return FBufPos; }
    // The bytes collected so far, BufPos() of them; while the handler runs, the frame it
    // was given.
    const std::uint8_t* Buffer() const { return FStorage + FStart; }
    // Frames completed (80 bytes collected), whether the checksum matched or not.
    std::int64_t PacketCount() const { return FPacketCount; }
    // Every byte fed in, including bytes dropped while hunting for a sync byte.
    std::int64_t ByteCount() const { return FByteCount; }

    // Link health, beyond the two counters the window shows.
    std::int64_t ValidCount() const { return FValidCount; }
    std::int64_t CrcErrorCount() const { return FPacketCount - FValidCount; }
    // Failed frames that held a later sync byte to resume from.
    std::int64_t ResyncCount() const { return FResyncCount; }
    // Bytes dropped while hunting; bytes lost before a resync point are not counted here.
    std::int64_t SkippedCount() const { return FSkippedCount; }

    // While the handler runs: whether bytes were thrown away (skipped while hunting, or lost
    // to a failed checksum) since the valid frame before, or since the start. About one false
    // frame start in 256 after line noise passes its checksum by chance; a frame that came
    // straight after the one before cannot be such a false start.
    bool FollowedDiscard() const { return FFollowedDiscard; }

private:
    void CompleteFrame();

    TPacketHandler FOnPacket;
    // The frame being collected starts at FStart; once it would run past the end,
    // its bytes move down to the beginning.
    std::uint8_t FStorage[2 * FRAME_SIZE] = {};
    int FStart = 0;
    int FBufPos = 0;
    // The checksum of the first FCrcLength bytes of the frame (at most FBufPos and
    // CHECKSUM_LENGTH), carried over from the frame a resynchronisation cut.
    std::uint8_t FCrc = 0;
    int FCrcLength = 0;
    // 64-bit so that a monitor left running for weeks never shows a negative count.
    std::int64_t FPacketCount = 0;
    std::int64_t FByteCount = 0;
    std::int64_t FValidCount = 0;
    std::int64_t FResyncCount = 0;
    std::int64_t FSkippedCount = 0;
    // Skipped bytes plus failed frames at the last valid frame.
    std::int64_t FDiscardsAtLastFrame = 0;
    bool FFollowedDiscard = false;
};
