#pragma once

#include "StatusChanges.h"
#include "StatusTexts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Keeps false frames away from what the bridge publishes. After line noise the receiver
// starts frames at noise bytes that happen to be sync bytes, and about one such false start
// in 256 passes the 8-bit checksum by chance: a panel state that never was, its fields the
// shifted bytes of noise and of the real frame. So a frame that followed discarded bytes is
// held back until the next valid frame confirms it; a frame of an unbroken stream goes out at
// once.
//
// The next frame confirms the held one when it agrees on every item the held frame changed,
// the measurements aside: line and supply voltages, the temperature, the GSM level, the time
// left and the events in the log move between any two frames of a real panel, while a false
// frame's masks, flags and modem state come out garbled in the same stroke. Were the
// measurements compared too, a line noisy before every frame would have every frame rejected.
//
// A confirmed frame goes out before the one that confirmed it when that one is held in turn;
// when the confirming frame is trusted, it alone goes out, since it carries the held frame's
// changes as well. A held frame that is contradicted, or that no frame follows, is dropped and
// counted as unconfirmed.
class TFrameConfirmation {
public:
    // Texts: one valid frame's; AfterDiscard: bytes were discarded before it. Returns the
    // frames to publish now, in order: none, one, or a confirmed held frame and this one.
    std::vector<TStatusTexts> Add(const TStatusTexts& Texts, bool AfterDiscard);
    // The line went quiet or away: a frame still held is never confirmed.
    void Drop();

    std::int64_t UnconfirmedCount() const { return FUnconfirmed; }

    // Whether item Index of TStatusChanges::ItemNames is a measurement, left out of the
    // comparison.
    static bool IsMeasurement(std::size_t Index);

private:
    bool Agrees(const TStatusChanges::TValues& Next) const;

    // The items as last published; empty texts before the first frame.
    TStatusChanges::TValues FPublished;
    bool FHavePublished = false;
    std::optional<TStatusTexts> FHeld;
    TStatusChanges::TValues FHeldValues;
    std::int64_t FUnconfirmed = 0;
};
