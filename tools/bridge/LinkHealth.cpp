#include "LinkHealth.h"

std::string TLinkHealth::Json() const {
    std::string json = "{\"crc_errors\":" + std::to_string(Line.CrcErrors) +
                       ",\"resyncs\":" + std::to_string(Line.Resyncs) +
                       ",\"skipped\":" + std::to_string(Line.Skipped) +
                       ",\"unconfirmed\":" + std::to_string(Unconfirmed) +
                       ",\"events_dropped\":" + std::to_string(EventsDropped) +
                       ",\"since_frame_s\":";
    if (SinceFrameS) {
        AppendSeconds(json, *SinceFrameS);
    } else {
        json += "null";
    }
    return json + '}';
}
