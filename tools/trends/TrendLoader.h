#pragma once

#include "CaptureReader.h"
#include "FrameAssembler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class TTrendStore;

// Turns the panel's byte stream into the frames of a store, each at its time on the wall
// (WallTime.h):
// - a timed capture: the time of its record, counted from the panel's clock at its first
//   frame, since a recording keeps no date (from 1970-01-01 00:00, so that the axis reads
//   the time into the recording, when that clock names no moment);
// - a raw capture: the panel's clock (the frame before's time when it names no moment);
// - a live line: the PC's time when the bytes were read.
class TTrendLoader {
public:
    explicit TTrendLoader(TTrendStore& Store);
    TTrendLoader(const TTrendLoader&) = delete;
    TTrendLoader& operator=(const TTrendLoader&) = delete;

    // A capture (raw or timed), in pieces of any size, then its end.
    void FeedCapture(const std::uint8_t* Data, std::size_t Count);
    void EndCapture();
    // A whole capture from Fd. Returns 0, or the errno of the read that failed.
    int ReadCapture(int Fd);
    // Bytes just read from a live line, WallMs being the PC's time.
    void FeedLive(std::int64_t WallMs, const std::uint8_t* Data, std::size_t Count);
    // The live line went away: the frames after its return follow a gap.
    void LineLost();

    bool Timed() const { return FReader.Timed(); }
    // Where a timed capture is damaged; empty while it is well formed.
    std::string Problem() const { return FReader.Problem(); }
    const TFrameAssembler& Assembler() const { return FAssembler; }

private:
    void AddFrame(const std::uint8_t* Frame);
    std::int64_t PanelClockMs(const std::uint8_t* Frame);

    enum class TClock { Capture, Panel, Live };

    TTrendStore& FStore;
    TCaptureReader FReader;
    TFrameAssembler FAssembler;
    TClock FClock = TClock::Panel;
    std::uint64_t FRecordUs = 0;             // the record being fed
    std::optional<std::int64_t> FRecordZero; // the wall time of a timed capture's start
    std::int64_t FLiveMs = 0;
    // The panel's clock seen last, as bytes and as a wall time.
    std::array<std::uint8_t, 6> FClockBytes{};
    std::int64_t FClockMs = 0;
    bool FHaveClock = false;
};
