#pragma once

#include "Cp1251.h"
#include "StatusFields.h"

#include <array>
#include <cstdint>
#include <string_view>

// One display text as the decoder made it, without a copy: a view of the
// decoder's tables or of the TStatusViews that holds it.
struct TStatusView {
    std::string_view Text;
    // The text is plain (PlainText.h): a writer may quote it as it is.
    bool Plain = false;
};

struct TZoneViews {
    TStatusView State;
    TStatusView Alarm;
    TStatusView Masked;
    TStatusView Voltage;
};

// Every display text of one status frame, as TStatusTexts has them, for a
// reader that only looks at them before the next frame. The views stay valid
// until the next decoding into this value, or until the decoder goes.
class TStatusViews {
public:
    TStatusViews() = default;
    // The views may point into this value's own storage.
    TStatusViews(const TStatusViews&) = delete;
    TStatusViews& operator=(const TStatusViews&) = delete;

    TStatusView Time;
    std::array<TZoneViews, 6> Zones;
    std::uint16_t Troubles = 0;
    TStatusView Temperature;
    TStatusView ModemState;
    TStatusView GsmLevel;
    TStatusView Voltage;
    TStatusView TimeToEndOperation;
    TStatusView EventsInLog;
    TStatusView State;
    TStatusView Group1;
    TStatusView Group2;
    TStatusView Balance;

private:
    friend class TStatusDecoder;

    // The texts made for this frame alone: "hhh:mmm:sss ddd/mmm/yyyy" at the
    // longest, the signed difference of two 16-bit positions, seven balance bytes.
    char FTime[24] = {};
    char FEventsInLog[8] = {};
    char FBalance[TStatusFields::BALANCE_CAPACITY * TCp1251::MAX_UTF8_PER_BYTE] = {};
};
