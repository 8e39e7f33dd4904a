#pragma once

#include "PanelNames.h"
#include "PanelValues.h"
#include "StatusTexts.h"
#include "TimelineJson.h"

#include <string>
#include <string_view>
#include <vector>

// The panel's happenings one a message, each with a fixed type that an automation triggers on
// without reading JSON (Home Assistant's event entity lists Types()): what changed between the
// values of two published frames, "zone_3_alarm_started", "zone_3_short", "mains_lost_ended",
// "group_1_triggered", "modem_working", "voice_call_started"; and the line's own events,
// "port_lost", "no_frame", "frames_resumed". Measurements make none: they move all the time.
//
//   {"event_type":"zone_3_alarm_started","name":"Front door","pc_time":"...",
//    "time":"12:00:05 01/01/2024","zone":3}
class TPanelEvents {
public:
    static const std::vector<std::string>& Types();

    // The happenings from Before to After, the values of two published frames; Texts are
    // After's.
    static std::vector<std::string> Between(const TPanelValues& Before, const TPanelValues& After,
                                            const TStatusTexts& Texts, const TPanelNames& Names,
                                            const TLineStamp& Stamp);
    // The happening of one of the timeline's line events (TimelineJson.h): its fields, the
    // event's name as its type ("frames resumed" is "frames_resumed"); none for a line that is
    // not one of them (a frame's changes, the link's health).
    static std::vector<std::string> OfLine(std::string_view Line);
};
