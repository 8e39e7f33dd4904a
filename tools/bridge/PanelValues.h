#pragma once

#include "PanelNames.h"
#include "StatusCodes.h"
#include "StatusFields.h"
#include "StatusTexts.h"

#include <QJsonObject>

#include <array>
#include <string>
#include <string_view>
#include <vector>

// A published frame as values that a program can match and compute with, beside the window's
// texts: measurements as numbers (volts, degrees, percent, seconds, the balance without its
// currency), two-state items as booleans, states as the codes of TStatusCodes, the zones and
// groups with their names, null where the window shows nothing. And what the frame says of
// the alarm: each group disarmed, armed, or triggered, armed while a zone is in alarm (the
// frames do not say which zone belongs to which group, so any zone's alarm triggers an armed
// group); "alarm" while any zone is in alarm.
//
//   {"activity":"none","activity_number":null,"alarm":false,"balance":118.95,"currency":"р",
//    "events_in_log":15,"groups":[{"alarm_state":"armed","armed":true,"name":"Group 1"},..],
//    "gsm_level":80,"modem_state":"working","modem_state_number":0,"supply_voltage":13.8,
//    "temperature":21,"time_to_end":null,"troubles":{"battery_fault":false,..},
//    "zones":[{"alarm":false,"bypass":false,"line":"normal","name":"Front door",
//    "voltage":6.5},..]}
class TPanelValues {
public:
    // A group armed while a zone is in alarm.
    static constexpr std::string_view Triggered = "triggered";
    // A group's alarm state: disarmed, armed or triggered.
    static constexpr std::array<std::string_view, 3> AlarmStates = {TStatusCodes::Disarmed,
                                                                    TStatusCodes::Armed, Triggered};

    // One value as a topic of its own carries it: its level below PREFIX/ID/value/
    // ("zone/3/line", "trouble/mains_lost", "group/1/alarm_state") and the payload, a code or
    // a number as the JSON has it, "true" or "false", and "" for null. The names are no values.
    struct TItem {
        std::string Level;
        std::string Payload;

        bool operator==(const TItem&) const = default;
    };

    TPanelValues(const TStatusFields& Fields, const TStatusTexts& Texts, const TPanelNames& Names);

    const QJsonObject& Object() const { return FObject; }
    // The object as JSON text.
    std::string Json() const;
    // The state topic's object: the decoder's object of Texts (StatusJson.h), its keys and
    // texts unchanged, with these values after them as "value" ("values" would stand for a
    // dictionary's method in a template: value_json.values is no member).
    std::string StateJson(const TStatusTexts& Texts) const;
    const std::vector<TItem>& Items() const { return FItems; }

    // The balance text's number and the currency after it: "118,95р" is 118.95 and "р"; false
    // when it does not start with a number.
    static bool SplitBalance(std::string_view Text, double& Amount, std::string& Currency);

private:
    QJsonObject FObject;
    std::vector<TItem> FItems;
};
