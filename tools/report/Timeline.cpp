/*
 * Turns successive frames into timeline lines by comparing each with the state kept from earlier
 * ones. AddFrame and AddSilence both call AddLinkHealth before the changes or the "no frame" line,
 * so link trouble is listed ahead of them. FSilent carries a silence over to the next AddFrame,
 * which then writes the "frames resumed" line first.
 */
#include "Timeline.h"

#include "PcTime.h"

#include <utility>

TTimeline::TClock TTimeline::TClock::System() {
    return {[] { return FormatPcTime(std::chrono::system_clock::now()); },
            &std::chrono::steady_clock::now};
}

// FClock must stay declared ahead of FLastFrameAt, whose first value is read through it. A silence
// before the first frame is thus measured from construction.
TTimeline::TTimeline(TClock Clock) : FClock(std::move(Clock)), FLastFrameAt(FClock.Now()) {}

const std::vector<TStatusChanges::TChange>&
TTimeline::AddFrame(const TStatusTexts& Texts, const TLinkCounts& Link, std::string& Out) {
    const auto now = FClock.Now();
    if (FSilent) {
        // Needs the old FLastFrameAt, so it runs before that is moved to now.
        AppendFramesResumedJson(Out, Stamp(),
                                std::chrono::duration<double>(now - FLastFrameAt).count());
        ++FLineCount;
        FSilent = false;
    }
    FLastFrameAt = now;
    // Whatever went wrong on the line came before this frame.
    AddLinkHealth(Link, Out);
    const std::vector<TStatusChanges::TChange>& changes = FChanges.Compare(Texts);
    if (!changes.empty()) {
        AppendChangesJson(Out, Stamp(), Texts.Time, changes);
        ++FLineCount;
    }
    return changes;
}

void TTimeline::AddSilence(double Seconds, const TLinkCounts& Link, std::string& Out) {
    AddLinkHealth(Link, Out);
    AppendNoFrameJson(Out, Stamp(), Seconds);
    ++FLineCount;
    FSilent = true;
}

void TTimeline::AddLinkHealth(const TLinkCounts& Link, std::string& Out) {
    // Link holds running totals: 5 CRC errors with 3 already reported give 2 here.
    const TLinkCounts since = {Link.CrcErrors - FReportedLink.CrcErrors,
                               Link.Resyncs - FReportedLink.Resyncs,
                               Link.Skipped - FReportedLink.Skipped};
    if (since == TLinkCounts{}) {
        return;
    }
    AppendLinkJson(Out, Stamp(), since);
    ++FLineCount;
    FReportedLink = Link;
}

TLineStamp TTimeline::Stamp() const {
    return {FClock.PcTime(), FCaptureUs};
}
