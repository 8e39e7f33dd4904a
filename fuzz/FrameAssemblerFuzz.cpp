// The frame assembler fed in pieces the fuzzer chooses: it hands out only frames that start with
// the sync byte and carry their checksum, the same frames and counters as byte-by-byte feeding
// and as a plain model of the framing rules, and counts every byte.

#include "Crc8.h"
#include "FrameAssembler.h"
#include "Require.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using TFrame = std::array<std::uint8_t, TFrameAssembler::FRAME_SIZE>;

// The framing rules, step by step and without any shortcut: hunt for the sync byte, collect 80
// bytes, hand the frame on when its checksum matches, otherwise resume from the first later
// sync byte.
class TPlainFraming {
public:
    void Feed(std::uint8_t Value) {
        ++Bytes;
        if (Held == 0 && Value != TFrameAssembler::FRAME_SYNC) {
            ++Skipped;
            return;
        }
        FBuffer[Held++] = Value;
        if (Held < TFrameAssembler::FRAME_SIZE) {
            return;
        }
        ++Packets;
        if (Crc8(FBuffer.data(), TFrameAssembler::CHECKSUM_LENGTH) == FBuffer[79]) {
            Frames.push_back(FBuffer);
            Held = 0;
            return;
        }
        const auto next =
            std::find(FBuffer.begin() + 1, FBuffer.end(), TFrameAssembler::FRAME_SYNC);
        const auto from = static_cast<std::size_t>(next - FBuffer.begin());
        Resyncs += from < FBuffer.size() ? 1 : 0;
        std::memmove(FBuffer.data(), FBuffer.data() + from, FBuffer.size() - from);
        Held = FBuffer.size() - from;
    }

    std::vector<TFrame> Frames;
    std::int64_t Bytes = 0; // as the assembler's counters
    std::int64_t Packets = 0;
    std::int64_t Resyncs = 0;
    std::int64_t Skipped = 0;
    std::size_t Held = 0;

private:
    TFrame FBuffer = {};
};

struct TCollected {
    std::vector<TFrame> Frames;

    TFrameAssembler::TPacketHandler Handler() {
        return [this](const std::uint8_t* Frame) {
            Require(Frame[0] == TFrameAssembler::FRAME_SYNC, "a frame starts with the sync byte");
            Require(Crc8(Frame, TFrameAssembler::CHECKSUM_LENGTH) == Frame[79],
                    "a frame carries its checksum");
            TFrame frame;
            std::copy(Frame, Frame + frame.size(), frame.begin());
            Frames.push_back(frame);
        };
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider input(Data, Size);
    const std::vector<std::uint8_t> cuts =
        input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, 32));
    const std::vector<std::uint8_t> stream = input.ConsumeRemainingBytes<std::uint8_t>();

    TCollected byByte;
    TFrameAssembler single(byByte.Handler());
    for (const std::uint8_t value : stream) {
        single.ProcessByte(value);
    }

    TCollected inPieces;
    TFrameAssembler pieces(inPieces.Handler());
    std::size_t at = 0;
    for (std::size_t cut = 0; at < stream.size(); ++cut) {
        std::size_t count = cuts.empty() ? stream.size() : cuts[cut % cuts.size()];
        if (count == 0) { // a call with no bytes, then one byte
            pieces.ProcessBytes(stream.data() + at, 0);
            count = 1;
        }
        count = std::min(count, stream.size() - at);
        pieces.ProcessBytes(stream.data() + at, count);
        at += count;
    }

    TPlainFraming plain;
    for (const std::uint8_t value : stream) {
        plain.Feed(value);
    }

    Require(inPieces.Frames == byByte.Frames, "pieces give the frames of byte-by-byte feeding");
    Require(byByte.Frames == plain.Frames, "the frames the framing rules give");
    const auto bytes = static_cast<std::int64_t>(stream.size());
    for (const TFrameAssembler* assembler : {&single, &pieces}) {
        Require(assembler->ByteCount() == bytes, "every byte counted");
        Require(assembler->PacketCount() == plain.Packets, "every 80 bytes collected counted");
        Require(assembler->ValidCount() == static_cast<std::int64_t>(plain.Frames.size()),
                "every valid frame counted");
        Require(assembler->BufPos() == static_cast<int>(plain.Held), "the bytes held");
        Require(assembler->CrcErrorCount() + assembler->ValidCount() == assembler->PacketCount(),
                "frames are valid or failed");
    }
    for (const TFrameAssembler* assembler : {&single, &pieces}) {
        Require(assembler->ResyncCount() == plain.Resyncs, "every resynchronisation counted");
        Require(assembler->SkippedCount() == plain.Skipped, "every byte skipped while hunting");
    }
    return 0;
}
