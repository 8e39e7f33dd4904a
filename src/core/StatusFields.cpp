/*
 * Converts between the 80 raw bytes of a frame and TStatusFields, one way in Parse and the other
 * in ToFrame. Both use the same offsets, so a field added to one has to be added to the other. No
 * value is checked or corrected on the way.
 */
#include "StatusFields.h"

#include "Crc8.h"
#include "FrameAssembler.h"

// Bytes 18, 23, 30 and 41 to 78 are not read, so whatever they held comes back as zero from
// ToFrame.
TStatusFields TStatusFields::Parse(const std::uint8_t* Frame) {
    TStatusFields f;
    f.Seconds = Frame[SECONDS];
    f.Minutes = Frame[MINUTES];
    f.Hours = Frame[HOURS];
    f.Day = Frame[DAY];
    f.Month = Frame[MONTH];
    f.Year = Frame[YEAR];
    f.ZoneFaultMask = Frame[ZONE_FAULT_MASK];
    f.ZoneBreakMask = Frame[ZONE_BREAK_MASK];
    f.ZoneAlarmMask = Frame[ZONE_ALARM_MASK];
    f.ZoneEnabledMask = Frame[ZONE_ENABLED_MASK];
    for (int zone = 0; zone < ZONE_COUNT; ++zone) {
        f.ZoneVoltage[zone] = Frame[ZONE_VOLTAGE + zone];
    }
    f.Troubles = Frame[TROUBLES];
    // Byte 0x80 becomes -128, the value that HasTemperature() takes as no reading.
    f.Temperature = static_cast<std::int8_t>(Frame[TEMPERATURE]);
    f.ModemState = Frame[MODEM_STATE];
    f.GsmLevel = Frame[GSM_LEVEL];
    f.SupplyVoltage = Frame[SUPPLY_VOLTAGE];
    f.TimeToEnd = Frame[TIME_TO_END];
    // Low byte first: 0x34 then 0x12 gives 0x1234.
    f.LogBegin = static_cast<std::uint16_t>(Frame[LOG_BEGIN] | (Frame[LOG_BEGIN + 1] << 8));
    f.LogEnd = static_cast<std::uint16_t>(Frame[LOG_END] | (Frame[LOG_END + 1] << 8));
    f.StateFlags = Frame[STATE_FLAGS];
    f.SmsRecipient = Frame[SMS_RECIPIENT];
    f.ExtFlags = Frame[EXT_FLAGS];
    // Kept as received, even above the capacity; BalanceSize() does the capping for readers.
    f.BalanceLength = Frame[BALANCE_LENGTH];
    // All seven bytes are copied whatever the length says.
    for (int i = 0; i < BALANCE_CAPACITY; ++i) {
        f.BalanceText[i] = Frame[BALANCE_TEXT + i];
    }
    return f;
}

std::array<std::uint8_t, 80> TStatusFields::ToFrame() const {
    std::array<std::uint8_t, 80> frame{};
    frame[0] = TFrameAssembler::FRAME_SYNC;
    frame[SECONDS] = Seconds;
    frame[MINUTES] = Minutes;
    frame[HOURS] = Hours;
    frame[DAY] = Day;
    frame[MONTH] = Month;
    frame[YEAR] = Year;
    frame[ZONE_FAULT_MASK] = ZoneFaultMask;
    frame[ZONE_BREAK_MASK] = ZoneBreakMask;
    frame[ZONE_ALARM_MASK] = ZoneAlarmMask;
    frame[ZONE_ENABLED_MASK] = ZoneEnabledMask;
    for (int zone = 0; zone < ZONE_COUNT; ++zone) {
        frame[ZONE_VOLTAGE + zone] = ZoneVoltage[zone];
    }
    frame[TROUBLES] = Troubles;
    frame[TEMPERATURE] = static_cast<std::uint8_t>(Temperature);
    frame[MODEM_STATE] = ModemState;
    frame[GSM_LEVEL] = GsmLevel;
    frame[SUPPLY_VOLTAGE] = SupplyVoltage;
    frame[TIME_TO_END] = TimeToEnd;
    frame[LOG_BEGIN] = static_cast<std::uint8_t>(LogBegin & 0xFF);
    frame[LOG_BEGIN + 1] = static_cast<std::uint8_t>(LogBegin >> 8);
    frame[LOG_END] = static_cast<std::uint8_t>(LogEnd & 0xFF);
    frame[LOG_END + 1] = static_cast<std::uint8_t>(LogEnd >> 8);
    frame[STATE_FLAGS] = StateFlags;
    frame[SMS_RECIPIENT] = SmsRecipient;
    frame[EXT_FLAGS] = ExtFlags;
    frame[BALANCE_LENGTH] = BalanceLength;
    for (int i = 0; i < BALANCE_CAPACITY; ++i) {
        frame[BALANCE_TEXT + i] = BalanceText[i];
    }
    // Has to come last: it covers bytes 0 to 78, so a later change to one of them would leave a
    // checksum that no longer matches.
    frame[79] = Crc8(frame.data(), TFrameAssembler::CHECKSUM_LENGTH);
    return frame;
}
