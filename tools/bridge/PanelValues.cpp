#include "PanelValues.h"

#include "StatusCodes.h"
#include "StatusJson.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

QString Text(std::string_view Value) {
    return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

// Volts as the window shows them, to a tenth.
double Volts(std::uint8_t Raw) {
    return std::round(TStatusFields::Volts(Raw) * 10) / 10;
}

QJsonValue NumberOrNull(bool Present, double Value) {
    return Present ? QJsonValue(Value) : QJsonValue(QJsonValue::Null);
}

std::string Payload(const QJsonValue& Value) {
    switch (Value.type()) {
    case QJsonValue::String:
        return Value.toString().toStdString();
    case QJsonValue::Bool:
        return Value.toBool() ? "true" : "false";
    case QJsonValue::Double: {
        // The number as the JSON writes it: a whole number that a double holds exactly in
        // full ("100000", where 'g' alone writes "1e+05"), any other the shortest text that
        // reads back as the same number.
        const double number = Value.toDouble();
        const double magnitude = std::abs(number);
        const bool whole = magnitude < 0x1p53 && std::trunc(magnitude) == magnitude;
        return QByteArray::number(number, whole ? 'f' : 'g', QLocale::FloatingPointShortest)
            .toStdString();
    }
    default:
        return {};
    }
}

// "zones" holds "zone/N", "troubles" holds "trouble/CODE": a list or a set of values is named
// in the singular in the topics.
std::string Singular(const QString& Key) {
    std::string level = Key.toStdString();
    if (level.ends_with('s')) {
        level.pop_back();
    }
    return level;
}

void Flatten(const std::string& Level, const QJsonValue& Value,
             std::vector<TPanelValues::TItem>& Items) {
    if (Value.isArray()) {
        const QJsonArray list = Value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            Flatten(Level + "/" + std::to_string(i + 1), list[i], Items);
        }
    } else if (Value.isObject()) {
        const QJsonObject object = Value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (member.key() == QLatin1String("name")) {
                continue;
            }
            const bool many = member->isArray() || member->isObject();
            const std::string key = many ? Singular(member.key()) : member.key().toStdString();
            Flatten(Level.empty() ? key : Level + "/" + key, *member, Items);
        }
    } else {
        Items.push_back({Level, Payload(Value)});
    }
}

} // namespace

bool TPanelValues::SplitBalance(std::string_view Text, double& Amount, std::string& Currency) {
    std::size_t at = Text.find_first_not_of(' ');
    if (at == std::string_view::npos) {
        return false;
    }
    std::string number;
    if (Text[at] == '-' || Text[at] == '+') {
        number += Text[at++];
    }
    bool digits = false;
    bool separator = false;
    for (; at < Text.size(); ++at) {
        const char character = Text[at];
        if (character >= '0' && character <= '9') {
            number += character;
            digits = true;
        } else if ((character == ',' || character == '.') && digits && !separator &&
                   at + 1 < Text.size() && Text[at + 1] >= '0' && Text[at + 1] <= '9') {
            number += '.';
            separator = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return false;
    }
    Amount = std::strtod(number.c_str(), nullptr);
    const std::size_t first = Text.find_first_not_of(' ', at);
    const std::size_t last = Text.find_last_not_of(' ');
    Currency = first == std::string_view::npos ? std::string()
                                               : std::string(Text.substr(first, last - first + 1));
    return true;
}

TPanelValues::TPanelValues(const TStatusFields& Fields, const TStatusTexts& Texts,
                           const TPanelNames& Names) {
    QJsonArray zones;
    bool alarm = false;
    for (int zone = 0; zone < TStatusFields::ZONE_COUNT; ++zone) {
        alarm = alarm || Fields.ZoneInAlarm(zone);
        zones.append(QJsonObject{
            {QStringLiteral("name"), Text(Names.Zones[static_cast<std::size_t>(zone)])},
            {QStringLiteral("line"), Text(TStatusCodes::LineState(Fields.ZoneLineState(zone)))},
            {QStringLiteral("alarm"), Fields.ZoneInAlarm(zone)},
            {QStringLiteral("bypass"), Fields.ZoneBypassed(zone)},
            {QStringLiteral("voltage"), Volts(Fields.ZoneVoltage[static_cast<std::size_t>(zone)])},
        });
    }
    QJsonObject troubles;
    const std::uint16_t troubleBits = Fields.TroubleValue();
    for (std::size_t bit = 0; bit < TStatusCodes::Troubles.size(); ++bit) {
        troubles[Text(TStatusCodes::Troubles[bit])] = ((troubleBits >> bit) & 1) != 0;
    }
    QJsonArray groups;
    for (std::size_t group = 0; group < Names.Groups.size(); ++group) {
        const bool armed = group == 0 ? Fields.Group1Armed() : Fields.Group2Armed();
        groups.append(QJsonObject{
            {QStringLiteral("name"), Text(Names.Groups[group])},
            {QStringLiteral("armed"), armed},
            {QStringLiteral("alarm_state"), Text(!armed  ? TStatusCodes::Disarmed
                                                 : alarm ? Triggered
                                                         : TStatusCodes::Armed)},
        });
    }
    const TStatusFields::TActivity activity = Fields.Activity();
    const bool numbered = activity == TStatusFields::TActivity::UserSms ||
                          activity == TStatusFields::TActivity::AccessSms;
    double balance = 0;
    std::string currency;
    const bool hasBalance = SplitBalance(Texts.Balance, balance, currency);

    FObject = {
        {QStringLiteral("zones"), zones},
        {QStringLiteral("troubles"), troubles},
        {QStringLiteral("temperature"), NumberOrNull(Fields.HasTemperature(), Fields.Temperature)},
        {QStringLiteral("modem_state"), Text(TStatusCodes::ModemState(Fields.ModemState))},
        {QStringLiteral("modem_state_number"), Fields.ModemState},
        {QStringLiteral("gsm_level"), Fields.GsmLevel},
        {QStringLiteral("supply_voltage"), Volts(Fields.SupplyVoltage)},
        {QStringLiteral("time_to_end"), NumberOrNull(Fields.HasOperation(), Fields.TimeToEnd)},
        {QStringLiteral("events_in_log"), Fields.EventsInLog()},
        {QStringLiteral("activity"), Text(TStatusCodes::Activity(activity))},
        {QStringLiteral("activity_number"), NumberOrNull(numbered, Fields.ActivityNumber())},
        {QStringLiteral("groups"), groups},
        {QStringLiteral("alarm"), alarm},
        {QStringLiteral("balance"), NumberOrNull(hasBalance, balance)},
        {QStringLiteral("currency"),
         hasBalance ? QJsonValue(Text(currency)) : QJsonValue(QJsonValue::Null)},
    };
    Flatten({}, FObject, FItems);
}

std::string TPanelValues::Json() const {
    return QJsonDocument(FObject).toJson(QJsonDocument::Compact).toStdString();
}

std::string TPanelValues::StateJson(const TStatusTexts& Texts) const {
    std::string json;
    AppendStatusJson(json, Texts);
    json.resize(json.size() - 2); // the closing brace and the line end
    return json + ",\"value\":" + Json() + '}';
}
