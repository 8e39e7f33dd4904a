#pragma once

#include "StatusChanges.h"
#include "StatusFields.h"
#include "StatusTexts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One valid frame: its fields, and its texts as the window shows them.
struct TPanelFrame {
    TStatusFields Fields;
    TStatusTexts Texts;
};

// Keeps false frames away from what the bridge publishes. After line noise the receiver
// starts frames at noise bytes that happen to be sync bytes, and about one such false start
// in 256 passes the 8-bit checksum by chance: a panel state that never was, its fields the
// shifted bytes of noise and of the real frame.
//
// A frame goes out at once when it belongs to an unbroken stream: no byte was discarded
// between it and the valid frame before, and its panel clock follows that frame's (the same
// second, or up to two later; the panel sends a frame a second). Noise whose first byte is a
// sync byte starts a false frame right where the last one ended, with nothing discarded
// before it; but its clock is then made of noise and of the real frame's first bytes, and
// does not follow. Any other frame is held back until the next valid frame confirms it.
//
// The next frame confirms the held one when it follows it unbroken: a false frame swallows
// the start of the real frame it overlaps, so the frame after it cannot follow unbroken. A
// next frame that is held in turn (the line noisy before every frame) confirms the held one
// when it agrees on every item the held frame changed, the measurements aside: line and supply
// voltages, the temperature, the GSM level, the time left and the events in the log move
// between any two frames of a real panel, while a false frame's masks, flags and modem state
// come out garbled in the same stroke.
//
// A confirmed frame goes out just before the one that confirmed it. A held frame that is
// contradicted, or that no frame follows, is dropped and counted as unconfirmed. The first
// frame after the line opens has none before it to follow: it waits for the second.
class TFrameConfirmation {
public:
    // Frame: a valid frame; AfterDiscard: bytes were discarded before it. Returns the frames to
    // publish now, in order: none, one, or a confirmed held frame and this one.
    std::vector<TPanelFrame> Add(const TPanelFrame& Frame, bool AfterDiscard);
    // The line went quiet or away: a frame still held is never confirmed, and the next frame
    // has none before it to follow.
    void Drop();

    std::int64_t UnconfirmedCount() const { return FUnconfirmed; }

    // Whether item Index of TStatusChanges::ItemNames is a measurement, left out of the
    // comparison.
    static bool IsMeasurement(std::size_t Index);

private:
    bool Agrees(const TStatusChanges::TValues& Next) const;
    // The panel clock as one number that grows by one a second within a month, whatever the
    // fields hold (a panel whose clock is not set sends what it has).
    static std::int64_t Clock(const TStatusFields& Fields);

    // The items as last published; empty texts before the first frame.
    TStatusChanges::TValues FPublished;
    bool FHavePublished = false;
    std::optional<TPanelFrame> FHeld;
    TStatusChanges::TValues FHeldValues;
    std::int64_t FUnconfirmed = 0;
    std::optional<std::int64_t> FLastClock; // the valid frame before's
};
