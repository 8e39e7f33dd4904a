#include "TypicalPanel.h"

TStatusFields TypicalPanel() {
    TStatusFields fields;
    fields.Hours = 12;
    fields.Day = 1;
    fields.Month = 1;
    fields.Year = 24;
    fields.ZoneEnabledMask = 0x3F;
    fields.ZoneVoltage.fill(117); // 6.5 V
    fields.Temperature = 21;
    fields.GsmLevel = 80;
    fields.SupplyVoltage = 248; // 13.8 V
    fields.SmsRecipient = TStatusFields::NO_SMS_RECIPIENT;
    return fields;
}
