#pragma once

#include "StatusChanges.h"
#include "StatusTexts.h"
#include "TimelineJson.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The panel's event timeline, frame by frame, as the lines of TimelineJson.h: the first frame
// gives the whole state, each later frame that changed an item gives a line of its changes;
// the link's health comes as an event of its own whenever it moved, before the frame that
// follows the trouble; a silence on the line and its end are events too.
class TTimeline {
public:
    // Where the lines take their times from.
    struct TClock {
        std::function<std::string()> PcTime;
        std::function<std::chrono::steady_clock::time_point()> Now;

        // The PC's clock.
        static TClock System();
    };

    explicit TTimeline(TClock Clock = TClock::System());

    // Each call appends its whole lines to Out. Link: the link's health in all, since the
    // start; what changed since the last report goes out.

    // A frame's texts. Returns its changes (the first frame: every item).
    const std::vector<TStatusChanges::TChange>& AddFrame(const TStatusTexts& Texts,
                                                         const TLinkCounts& Link, std::string& Out);
    // Seconds have passed without a frame: the link's health, then a "no frame" event; the next
    // frame comes after a "frames resumed" event.
    void AddSilence(double Seconds, const TLinkCounts& Link, std::string& Out);
    // The link's health not yet reported, if it moved.
    void AddLinkHealth(const TLinkCounts& Link, std::string& Out);

    // The time of the bytes being fed within a recording, for the lines' "capture_s".
    void SetCaptureUs(std::optional<std::uint64_t> CaptureUs) { FCaptureUs = CaptureUs; }
    // Lines made so far.
    std::int64_t LineCount() const { return FLineCount; }
    // The items' texts of the last frame.
    const TStatusChanges::TValues& Values() const { return FChanges.Values(); }

private:
    TLineStamp Stamp() const;

    TClock FClock;
    TStatusChanges FChanges;
    TLinkCounts FReportedLink;
    std::optional<std::uint64_t> FCaptureUs;
    std::chrono::steady_clock::time_point FLastFrameAt;
    bool FSilent = false;
    std::int64_t FLineCount = 0;
};
