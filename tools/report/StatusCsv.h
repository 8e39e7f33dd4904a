#pragma once

#include "StatusFields.h"
#include "StatusTexts.h"
#include "TimelineJson.h"

#include <string>

// The decoder's spreadsheet format: comma-separated values (RFC 4180 quoting, one row a
// line), a header row, then one row per status frame. Each item is a number or a short
// code, numbers with a point whatever the locale:
//
//   pc_time,capture_s,panel_time,zone 1 state,zone 1 alarm,zone 1 bypass,zone 1 voltage,...
//   2026-12-22T10:15:03.123+03:00,12.5,2024-01-01 12:00:05,normal,0,0,6.5,...
//
// The items are those of the timeline (TStatusChanges::ItemNames), in its order: a zone's
// state normal|short|open, alarm and bypass 0|1, voltage in volts; each trouble 0|1; the
// temperature in degrees (empty without a reading); the modem state's number; the GSM level
// in percent; the supply voltage; the seconds to the end of the operation (empty when none);
// the events in the log; the activity ("", user_sms N, access_sms N, gprs, service_sms,
// voice_call); each group armed|disarmed; the balance as text. capture_s is empty unless a
// timed capture is decoded.

void AppendStatusCsvHeader(std::string& Out);

// Fields: the frame's values. Texts: the same frame decoded with a point as the decimal
// separator, for the voltages and the balance.
void AppendStatusCsvRow(std::string& Out, const TLineStamp& Stamp, const TStatusFields& Fields,
                        const TStatusTexts& Texts);
