#include "StatusCsv.h"

#include "PanelTables.h"
#include "StatusChanges.h"
#include "StatusCodes.h"

#include <charconv>
#include <string_view>

namespace {

// Quotes a field that holds a comma, a quote or a line break; quotes inside are doubled.
void AppendField(std::string& Out, std::string_view Text) {
    if (Text.find_first_of(",\"\r\n") == std::string_view::npos) {
        Out += Text;
        return;
    }
    Out += '"';
    for (const char c : Text) {
        if (c == '"') {
            Out += '"';
        }
        Out += c;
    }
    Out += '"';
}

void AppendInt(std::string& Out, long Value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, Value);
    Out.append(digits, result.ptr);
}

void AppendPadded(std::string& Out, unsigned Value, int Width) {
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, Value);
    for (int pad = Width - static_cast<int>(result.ptr - digits); pad > 0; --pad) {
        Out += '0';
    }
    Out.append(digits, result.ptr);
}

void AppendActivity(std::string& Out, const TStatusFields& Fields) {
    const TStatusFields::TActivity activity = Fields.Activity();
    if (activity == TStatusFields::TActivity::None) {
        return;
    }
    Out += TStatusCodes::Activity(activity);
    if (activity == TStatusFields::TActivity::UserSms ||
        activity == TStatusFields::TActivity::AccessSms) {
        Out += ' ';
        AppendInt(Out, Fields.ActivityNumber());
    }
}

} // namespace

void AppendStatusCsvHeader(std::string& Out) {
    Out += "pc_time,capture_s,panel_time";
    for (const std::string& item : TStatusChanges::ItemNames()) {
        Out += ',';
        AppendField(Out, item);
    }
    Out += '\n';
}

void AppendStatusCsvRow(std::string& Out, const TLineStamp& Stamp, const TStatusFields& Fields,
                        const TStatusTexts& Texts) {
    AppendField(Out, Stamp.PcTime);
    Out += ',';
    if (Stamp.CaptureUs) {
        AppendSeconds(Out, static_cast<double>(*Stamp.CaptureUs) / 1e6);
    }
    Out += ',';
    AppendPadded(Out, Fields.Year + 2000u, 4);
    Out += '-';
    AppendPadded(Out, Fields.Month, 2);
    Out += '-';
    AppendPadded(Out, Fields.Day, 2);
    Out += ' ';
    AppendPadded(Out, Fields.Hours, 2);
    Out += ':';
    AppendPadded(Out, Fields.Minutes, 2);
    Out += ':';
    AppendPadded(Out, Fields.Seconds, 2);

    for (int zone = 0; zone < TStatusFields::ZONE_COUNT; ++zone) {
        Out += ',';
        Out += TStatusCodes::LineState(Fields.ZoneLineState(zone));
        Out += Fields.ZoneInAlarm(zone) ? ",1" : ",0";
        Out += Fields.ZoneBypassed(zone) ? ",1," : ",0,";
        Out += Texts.Zones[static_cast<std::size_t>(zone)].Voltage;
    }
    const std::uint16_t troubles = Fields.TroubleValue();
    for (int bit = 0; bit < TROUBLE_COUNT; ++bit) {
        Out += (troubles >> bit) & 1 ? ",1" : ",0";
    }
    Out += ',';
    if (Fields.HasTemperature()) {
        AppendInt(Out, Fields.Temperature);
    }
    Out += ',';
    AppendInt(Out, Fields.ModemState);
    Out += ',';
    AppendInt(Out, Fields.GsmLevel);
    Out += ',';
    Out += Texts.Voltage;
    Out += ',';
    if (Fields.HasOperation()) {
        AppendInt(Out, Fields.TimeToEnd);
    }
    Out += ',';
    AppendInt(Out, Fields.EventsInLog());
    Out += ',';
    AppendActivity(Out, Fields);
    Out += ',';
    Out += TStatusCodes::Group(Fields.Group1Armed());
    Out += ',';
    Out += TStatusCodes::Group(Fields.Group2Armed());
    Out += ',';
    AppendField(Out, Texts.Balance);
    Out += '\n';
}
