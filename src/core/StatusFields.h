#pragma once

#include <array>
#include <cstdint>

// The raw fields of one status frame, as the panel lays them out.
// Offsets count from the sync byte; 16-bit values are little-endian.
struct TStatusFields {
    static constexpr int SECONDS = 1;
    static constexpr int MINUTES = 2;
    static constexpr int HOURS = 3;
    static constexpr int DAY = 4;
    static constexpr int MONTH = 5;
    static constexpr int YEAR = 6;
    static constexpr int ZONE_FAULT_MASK = 7;
    static constexpr int ZONE_BREAK_MASK = 8;
    static constexpr int ZONE_ALARM_MASK = 9;
    static constexpr int ZONE_ENABLED_MASK = 10;
    static constexpr int ZONE_VOLTAGE = 11;
    static constexpr int TROUBLES = 17;
    static constexpr int TEMPERATURE = 19;
    static constexpr int MODEM_STATE = 20;
    static constexpr int GSM_LEVEL = 21;
    static constexpr int SUPPLY_VOLTAGE = 22;
    static constexpr int TIME_TO_END = 24;
    static constexpr int LOG_BEGIN = 25;
    static constexpr int LOG_END = 27;
    static constexpr int STATE_FLAGS = 29;
    static constexpr int SMS_RECIPIENT = 31;
    static constexpr int EXT_FLAGS = 32;
    static constexpr int BALANCE_LENGTH = 33;
    static constexpr int BALANCE_TEXT = 34;
    static constexpr int BALANCE_CAPACITY = 7;
    static constexpr int ZONE_COUNT = 6;
    // The panel sends its voltages (the zones' lines, the supply) in units of 1/18 V: the
    // one scale of the monitor's texts, the trends' charts and the simulator's scenarios.
    static constexpr int VOLT_STEPS = 18;
    static constexpr double Volts(int Raw) { return Raw / static_cast<double>(VOLT_STEPS); }

    // Meanings of single values and bits.
    static constexpr std::int8_t NO_TEMPERATURE = -128;
    static constexpr std::uint8_t NO_SMS_RECIPIENT = 255;
    static constexpr std::uint8_t STATE_VOICE_CALL = 1 << 5;
    static constexpr std::uint8_t STATE_GROUP1_DISARMED = 1 << 6;
    static constexpr std::uint8_t STATE_GROUP2_DISARMED = 1 << 7;
    static constexpr std::uint8_t EXT_GPRS = 1 << 1;
    static constexpr std::uint8_t EXT_TROUBLE9 = 1 << 3;
    static constexpr std::uint8_t EXT_ACCESS_SMS = 1
                                                   << 5; // with a recipient; a service SMS without
    static constexpr std::uint8_t EXT_TROUBLE8 = 1 << 7;

    std::uint8_t Seconds = 0;
    std::uint8_t Minutes = 0;
    std::uint8_t Hours = 0;
    std::uint8_t Day = 0;
    std::uint8_t Month = 0;
    std::uint8_t Year = 0; // minus 2000
    std::uint8_t ZoneFaultMask = 0;
    std::uint8_t ZoneBreakMask = 0;
    std::uint8_t ZoneAlarmMask = 0;
    std::uint8_t ZoneEnabledMask = 0;
    std::array<std::uint8_t, ZONE_COUNT> ZoneVoltage{};
    std::uint8_t Troubles = 0;
    std::int8_t Temperature = 0; // -128 means no reading
    std::uint8_t ModemState = 0;
    std::uint8_t GsmLevel = 0;
    std::uint8_t SupplyVoltage = 0;
    std::uint8_t TimeToEnd = 0;
    std::uint16_t LogBegin = 0;
    std::uint16_t LogEnd = 0;
    std::uint8_t StateFlags = 0;
    std::uint8_t SmsRecipient = 0;
    std::uint8_t ExtFlags = 0;
    std::uint8_t BalanceLength = 0;
    std::array<std::uint8_t, BALANCE_CAPACITY> BalanceText{}; // code page 1251

    // What the fields mean, in one place for every reader of them: the texts of the
    // window, the numbers of the tools. Zone: 0..5.
    // In the order of LineStateNames (PanelTables.h).
    enum class TLineState : std::uint8_t { Normal, Short, Open };
    TLineState ZoneLineState(int Zone) const {
        const unsigned mask = 1u << Zone;
        return !(ZoneFaultMask & mask)  ? TLineState::Normal
               : (ZoneBreakMask & mask) ? TLineState::Open
                                        : TLineState::Short;
    }
    bool ZoneInAlarm(int Zone) const { return (ZoneAlarmMask >> Zone) & 1; }
    bool ZoneBypassed(int Zone) const { return !((ZoneEnabledMask >> Zone) & 1); }
    // Trouble bits 0..9: 0..7 from Troubles, 8 and 9 from ExtFlags.
    std::uint16_t TroubleValue() const {
        return static_cast<std::uint16_t>(Troubles | ((ExtFlags & EXT_TROUBLE8) ? 0x100 : 0) |
                                          ((ExtFlags & EXT_TROUBLE9) ? 0x200 : 0));
    }
    bool HasTemperature() const { return Temperature != NO_TEMPERATURE; }
    // 0 and 255 both mean that no operation is running.
    bool HasOperation() const { return TimeToEnd != 0 && TimeToEnd != 255; }
    // Both unsigned 16-bit, subtracted as signed: negative when the end is below the start.
    std::int32_t EventsInLog() const {
        return static_cast<std::int32_t>(LogEnd) - static_cast<std::int32_t>(LogBegin);
    }
    // What the panel is sending, the first that applies. An SMS names its recipient,
    // counted from 1 (ActivityNumber).
    enum class TActivity : std::uint8_t { None, UserSms, AccessSms, Gprs, ServiceSms, VoiceCall };
    TActivity Activity() const {
        if (SmsRecipient != NO_SMS_RECIPIENT) {
            return (ExtFlags & EXT_ACCESS_SMS) ? TActivity::AccessSms : TActivity::UserSms;
        }
        if (ExtFlags & EXT_GPRS) {
            return TActivity::Gprs;
        }
        if (ExtFlags & EXT_ACCESS_SMS) {
            return TActivity::ServiceSms;
        }
        return (StateFlags & STATE_VOICE_CALL) ? TActivity::VoiceCall : TActivity::None;
    }
    int ActivityNumber() const { return SmsRecipient + 1; }
    bool Group1Armed() const { return !(StateFlags & STATE_GROUP1_DISARMED); }
    bool Group2Armed() const { return !(StateFlags & STATE_GROUP2_DISARMED); }
    // The bytes of BalanceText in use.
    std::size_t BalanceSize() const {
        return BalanceLength < BALANCE_CAPACITY ? BalanceLength : BALANCE_CAPACITY;
    }

    // Reads the fields of a whole frame (at least 80 bytes; the checksum is not checked).
    static TStatusFields Parse(const std::uint8_t* Frame);
    // Builds the frame that carries these fields: sync byte, fields, zeroed
    // unused bytes, checksum. The opposite of Parse.
    std::array<std::uint8_t, 80> ToFrame() const;
};
