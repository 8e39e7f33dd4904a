#pragma once

#include "PanelTables.h"
#include "StatusFields.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The panel's states as fixed English codes, for what matches them rather than shows them (a
// spreadsheet's filter, an automation's condition): one table for the decoder's spreadsheet
// rows and the bridge's values. The window's texts stay the window's.
class TStatusCodes {
public:
    // A zone's line, in the order of TStatusFields::TLineState: normal, short, open.
    static constexpr std::array<std::string_view, LINE_STATE_COUNT> LineStates = {"normal", "short",
                                                                                  "open"};
    // What the panel is sending, in the order of TStatusFields::TActivity.
    static constexpr std::array<std::string_view, 6> Activities = {
        "none", "user_sms", "access_sms", "gprs", "service_sms", "voice_call"};
    static_assert(Activities.size() ==
                      static_cast<std::size_t>(TStatusFields::TActivity::VoiceCall) + 1,
                  "a code for each thing the panel may be sending");
    // Each trouble bit's meaning, in the order of TroubleNames.
    static constexpr std::array<std::string_view, TROUBLE_COUNT> Troubles = {
        "no_gsm_signal", "modem_unreachable", "clock_not_set", "low_balance", "low_supply_voltage",
        "mains_lost",    "battery_fault",     "sms_failed",    "no_sim_card", "gprs_error"};
    // Each modem state, in the order of ModemStateNames (two pairs of states share a text, and
    // so a code); a state past the table is UnknownModemState.
    static constexpr std::array<std::string_view, MODEM_STATE_COUNT> ModemStates = {
        "working",
        "starting",
        "modem_power_on",
        "modem_power_on",
        "power_restart",
        "power_restart",
        "waiting_for_sim",
        "echo_off",
        "encoding_setup",
        "email_setup",
        "deleting_sms",
        "imsi_request",
        "sms_centre_request",
        "network_registration",
        "second_call_off",
        "balance_request",
        "gprs_setup"};
    static constexpr std::string_view UnknownModemState = "unknown";
    // What a modem state's code may be: each code once, in the table's order, then
    // UnknownModemState.
    static std::vector<std::string_view> ModemStateCodes() {
        std::vector<std::string_view> codes;
        for (const std::string_view code : ModemStates) {
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
                codes.push_back(code);
            }
        }
        codes.push_back(UnknownModemState);
        return codes;
    }
    static constexpr std::string_view Armed = "armed";
    static constexpr std::string_view Disarmed = "disarmed";

    static std::string_view LineState(TStatusFields::TLineState State) {
        return LineStates[static_cast<std::size_t>(State)];
    }
    static std::string_view Activity(TStatusFields::TActivity Activity) {
        return Activities[static_cast<std::size_t>(Activity)];
    }
    static std::string_view ModemState(std::uint8_t State) {
        return State < ModemStates.size() ? ModemStates[State] : UnknownModemState;
    }
    static std::string_view Group(bool GroupArmed) { return GroupArmed ? Armed : Disarmed; }
};
