/*
 * Turns one JSON object into a list of small changes to the status fields. Parse first checks the
 * syntax and looks for repeated keys, then converts each value at once and stores a lambda holding
 * the result; Apply later runs these lambdas in order on the fields it is given. The value helpers
 * report a bad value by throwing TBadValue, which Parse catches and turns into Error, so no
 * exception of that type leaves it. One bad field rejects the whole line.
 */
#include "ScenarioLine.h"

#include "PanelClock.h"
#include "PanelTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

constexpr int ZoneCount = TStatusFields::ZONE_COUNT;
constexpr int TroubleCount = TROUBLE_COUNT;

// A failed value check: the message, without the field's name.
struct TBadValue {
    QString Message;
};

std::int64_t WholeNumber(const QJsonValue& Value, std::int64_t Low, std::int64_t High) {
    const double number = Value.toDouble();
    if (!Value.isDouble() || std::floor(number) != number || number < static_cast<double>(Low) ||
        number > static_cast<double>(High)) {
        throw TBadValue{QStringLiteral("expected a whole number %1..%2").arg(Low).arg(High)};
    }
    return static_cast<std::int64_t>(number);
}

std::uint8_t Byte(const QJsonValue& Value) {
    return static_cast<std::uint8_t>(WholeNumber(Value, 0, 255));
}

bool Flag(const QJsonValue& Value) {
    if (!Value.isBool()) {
        throw TBadValue{QStringLiteral("expected true or false")};
    }
    return Value.toBool();
}

// Volts in the panel's steps (TStatusFields::VOLT_STEPS a volt).
std::uint8_t Voltage(const QJsonValue& Value) {
    // Rounded to the nearest step before the range check, so a voltage slightly over the top that
    // still rounds to 255 is accepted.
    const double steps = std::round(Value.toDouble() * TStatusFields::VOLT_STEPS);
    if (!Value.isDouble() || steps < 0 || steps > 255) {
        throw TBadValue{
            QStringLiteral("expected volts 0..%1").arg(TStatusFields::Volts(255), 0, 'f', 2)};
    }
    return static_cast<std::uint8_t>(steps);
}

// A list of numbers First..Last as a bit mask, bit 0 standing for First.
unsigned BitList(const QJsonValue& Value, int First, int Last, const QString& What) {
    if (!Value.isArray()) {
        throw TBadValue{
            QStringLiteral("expected a list of %1 numbers %2..%3").arg(What).arg(First).arg(Last)};
    }
    // An empty list is valid and gives 0, meaning none of the numbers.
    unsigned mask = 0;
    for (const QJsonValue item : Value.toArray()) {
        const double number = item.toDouble();
        if (!item.isDouble() || std::floor(number) != number || number < First || number > Last) {
            throw TBadValue{
                QStringLiteral("%1 %2 is not %3..%4")
                    .arg(What, item.isDouble() ? QString::number(number) : QStringLiteral("entry"))
                    .arg(First)
                    .arg(Last)};
        }
        // Counting from 1, [2, 5] gives 0x02 | 0x10 = 0x12. A number listed twice sets the same
        // bit again and changes nothing.
        mask |= 1u << (static_cast<int>(number) - First);
    }
    return mask;
}

std::uint8_t SetBits(std::uint8_t Value, std::uint8_t Bits, bool On) {
    return static_cast<std::uint8_t>(On ? (Value | Bits) : (Value & ~Bits));
}

// Puts the listed zones on the given line fault and takes the others that had it
// back to normal; faults of the other kind are left alone.
void SetLineFault(TStatusFields& Fields, unsigned Zones, bool Open) {
    // With zone 2 shorted and zone 5 open the masks are 0x12 for faults and 0x10 for breaks.
    // Shorting [5] then clears zone 2 and turns zone 5 from open to shorted, which leaves 0x10 and
    // 0x00.
    for (int zone = 0; zone < ZoneCount; ++zone) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << zone);
        const bool hasThisFault =
            (Fields.ZoneFaultMask & bit) && bool(Fields.ZoneBreakMask & bit) == Open;
        if (Zones & bit) {
            Fields.ZoneFaultMask |= bit;
            Fields.ZoneBreakMask = SetBits(Fields.ZoneBreakMask, bit, Open);
        } else if (hasThisFault) {
            Fields.ZoneFaultMask &= static_cast<std::uint8_t>(~bit);
            Fields.ZoneBreakMask &= static_cast<std::uint8_t>(~bit);
        }
    }
}

bool IsJsonBlank(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

// The end of the JSON string that starts at Begin (past its closing quote), or -1.
qsizetype StringEnd(const QByteArray& Json, qsizetype Begin) {
    for (qsizetype i = Begin + 1; i < Json.size(); ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        if (Json[i] == '\\') {
            ++i;
        } else if (Json[i] == '"') {
            return i + 1;
        }
    }
    return -1;
}

// The first key that the object in Json (already checked to be one) gives twice; none when
// every key is given once. Qt's parser keeps only the last value of a repeated key, which would
// quietly drop the first.
std::optional<QString> RepeatedKey(const QByteArray& Json) {
    QStringList seen;
    // Just past the opening brace; 0 if there is none, and the loop is then not entered.
    qsizetype i = Json.indexOf('{') + 1;
    while (i > 0 && i < Json.size()) {
        while (i < Json.size() && IsJsonBlank(Json[i])) {
            ++i;
        }
        if (i >= Json.size() || Json[i] != '"') {
            break; // the closing brace of an empty object
        }
        const qsizetype keyEnd = StringEnd(Json, i);
        if (keyEnd < 0) {
            break;
        }
        // The key as Qt reads it, escapes and all.
        const QString key =
            QJsonDocument::fromJson('[' + Json.mid(i, keyEnd - i) + ']').array().at(0).toString();
        if (seen.contains(key)) {
            return key;
        }
        seen.append(key);
        // Past the value: to the comma or the brace that ends it at the object's own depth.
        int depth = 0;
        // Commas and braces inside a nested value lie at depth 1 or more and are passed over: in
        // {"sms": {"user": 1}, "gprs": true} the first closing brace only brings depth back to 0,
        // and the comma after it ends the value. Keys inside nested objects are not compared.
        for (i = keyEnd; i < Json.size(); ++i) {
            const char c = Json[i];
            if (c == '"') {
                // A string is jumped whole, so brackets and commas in its text are not counted.
                i = StringEnd(Json, i);
                if (i < 0) {
                    return std::nullopt;
                }
                // Back onto the closing quote, as the loop's own step moves past it.
                --i;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && depth > 0) {
                --depth;
            } else if ((c == ',' || c == '}') && depth == 0) {
                break;
            }
        }
        if (i >= Json.size() || Json[i] == '}') {
            break;
        }
        ++i;
    }
    return std::nullopt;
}

} // namespace

// Gives a complete line or nothing; each way out without a line sets Error first.
std::optional<TScenarioLine> TScenarioLine::Parse(const QByteArray& Json, const TCp1251& CodePage,
                                                  QString& Error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(Json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        Error = QStringLiteral("not JSON: %1 at character %2")
                    .arg(parseError.errorString())
                    .arg(parseError.offset + 1);
        return std::nullopt;
    }
    if (!document.isObject()) {
        Error = QStringLiteral("expected a JSON object {...}");
        return std::nullopt;
    }
    // Comes after the syntax check because the scan relies on well-formed JSON, and works on the
    // raw text because the parsed object no longer holds the repeats.
    if (const std::optional<QString> key = RepeatedKey(Json)) {
        Error = QStringLiteral("field \"%1\" given twice").arg(*key);
        return std::nullopt;
    }

    TScenarioLine line;
    const QJsonObject object = document.object();
    // Kept outside the loop, as the two lists can be compared only when both keys have been seen.
    unsigned shorted = 0;
    unsigned open = 0;
    // QJsonObject keeps its keys sorted, so the changes are stored in key order whatever the order
    // in the text. "clock" therefore comes before "day", "hours" or "seconds", and these override
    // single parts of it.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        const auto assign = [&line](TAssignment Assignment) {
            line.FAssignments.push_back(std::move(Assignment));
        };
        try {
            if (key == QLatin1String("delay_ms")) {
                const double ms = value.toDouble();
                if (!value.isDouble() || ms < 0 || ms > 86'400'000) {
                    throw TBadValue{QStringLiteral("expected milliseconds 0..86400000")};
                }
                // Fractions are allowed and rounded to whole microseconds: 1.5 ms becomes 1500.
                line.FDelayUs = static_cast<std::uint64_t>(std::llround(ms * 1000));
            } else if (key == QLatin1String("repeat")) {
                line.FRepeat = static_cast<int>(WholeNumber(value, 1, 1'000'000));
            } else if (key == QLatin1String("clock_step_s")) {
                line.FClockStep = static_cast<int>(WholeNumber(value, -86400, 86400));
            } else if (key == QLatin1String("clock")) {
                const auto when = TPanelClock::Parse(value.toString());
                if (!value.isString() || value.toString() == QLatin1String("now") || !when) {
                    throw TBadValue{
                        QStringLiteral("expected \"YYYY-MM-DDTHH:MM:SS\" in the years %1..%2")
                            .arg(TPanelClock::FIRST_YEAR)
                            .arg(TPanelClock::LAST_YEAR)};
                }
                assign([when = *when](TStatusFields& F) { TPanelClock::Set(F, when); });
            } else if (key == QLatin1String("seconds")) {
                // The single clock fields take a full byte, not just real times: hour 25 can be
                // sent, and TPanelClock::Advance then leaves the clock alone.
                assign([v = Byte(value)](TStatusFields& F) { F.Seconds = v; });
            } else if (key == QLatin1String("minutes")) {
                assign([v = Byte(value)](TStatusFields& F) { F.Minutes = v; });
            } else if (key == QLatin1String("hours")) {
                assign([v = Byte(value)](TStatusFields& F) { F.Hours = v; });
            } else if (key == QLatin1String("day")) {
                assign([v = Byte(value)](TStatusFields& F) { F.Day = v; });
            } else if (key == QLatin1String("month")) {
                assign([v = Byte(value)](TStatusFields& F) { F.Month = v; });
            } else if (key == QLatin1String("year")) {
                // The line gives the full year, the field holds the offset: 2024 becomes 24.
                const auto v = static_cast<std::uint8_t>(
                    WholeNumber(value, TPanelClock::FIRST_YEAR, TPanelClock::LAST_YEAR) -
                    TPanelClock::FIRST_YEAR);
                assign([v](TStatusFields& F) { F.Year = v; });
            } else if (key == QLatin1String("zone_alarm")) {
                const auto v = static_cast<std::uint8_t>(BitList(value, 1, ZoneCount, "zone"));
                assign([v](TStatusFields& F) { F.ZoneAlarmMask = v; });
            } else if (key == QLatin1String("zone_bypass")) {
                const auto v = static_cast<std::uint8_t>(BitList(value, 1, ZoneCount, "zone"));
                // The list names bypassed zones, the field enabled ones, so the six low bits are
                // inverted: [4] is 0x08 and gives 0x37. The two high bits keep what they had.
                assign([v](TStatusFields& F) {
                    F.ZoneEnabledMask =
                        static_cast<std::uint8_t>((F.ZoneEnabledMask & ~0x3F) | (0x3F & ~v));
                });
            } else if (key == QLatin1String("zone_short")) {
                shorted = BitList(value, 1, ZoneCount, "zone");
                assign([v = shorted](TStatusFields& F) { SetLineFault(F, v, false); });
            } else if (key == QLatin1String("zone_open")) {
                open = BitList(value, 1, ZoneCount, "zone");
                assign([v = open](TStatusFields& F) { SetLineFault(F, v, true); });
            } else if (key == QLatin1String("zone_voltage")) {
                std::array<std::uint8_t, ZoneCount> v{};
                if (value.isArray()) {
                    const QJsonArray list = value.toArray();
                    if (list.size() != ZoneCount) {
                        throw TBadValue{QStringLiteral("expected volts for all six zones, or one "
                                                       "number for every zone")};
                    }
                    for (int zone = 0; zone < ZoneCount; ++zone) {
                        v[zone] = Voltage(list[zone]);
                    }
                } else {
                    v.fill(Voltage(value));
                }
                assign([v](TStatusFields& F) { F.ZoneVoltage = v; });
            } else if (key == QLatin1String("troubles")) {
                const unsigned bits = BitList(value, 0, TroubleCount - 1, "trouble");
                // Troubles 0..7 fill the Troubles byte, 8 and 9 go to ExtFlags: [0, 9] is 0x201,
                // so Troubles becomes 0x01, the flag for 8 is cleared and the one for 9 set.
                // Troubles not listed are switched off.
                assign([bits](TStatusFields& F) {
                    F.Troubles = static_cast<std::uint8_t>(bits & 0xFF);
                    F.ExtFlags = SetBits(F.ExtFlags, TStatusFields::EXT_TROUBLE8, bits & 0x100);
                    F.ExtFlags = SetBits(F.ExtFlags, TStatusFields::EXT_TROUBLE9, bits & 0x200);
                });
            } else if (key == QLatin1String("temperature")) {
                const auto v = value.isNull()
                                   ? std::int8_t{-128}
                                   : static_cast<std::int8_t>(WholeNumber(value, -128, 127));
                assign([v](TStatusFields& F) { F.Temperature = v; });
            } else if (key == QLatin1String("modem_state")) {
                assign([v = Byte(value)](TStatusFields& F) { F.ModemState = v; });
            } else if (key == QLatin1String("gsm_level")) {
                assign([v = Byte(value)](TStatusFields& F) { F.GsmLevel = v; });
            } else if (key == QLatin1String("supply_voltage")) {
                assign([v = Voltage(value)](TStatusFields& F) { F.SupplyVoltage = v; });
            } else if (key == QLatin1String("time_to_end")) {
                assign([v = Byte(value)](TStatusFields& F) { F.TimeToEnd = v; });
            } else if (key == QLatin1String("log_begin")) {
                const auto v = static_cast<std::uint16_t>(WholeNumber(value, 0, 65535));
                assign([v](TStatusFields& F) { F.LogBegin = v; });
            } else if (key == QLatin1String("log_end")) {
                const auto v = static_cast<std::uint16_t>(WholeNumber(value, 0, 65535));
                assign([v](TStatusFields& F) { F.LogEnd = v; });
            } else if (key == QLatin1String("sms")) {
                const QJsonObject target = value.toObject();
                std::uint8_t recipient = TStatusFields::NO_SMS_RECIPIENT;
                bool accessOrService = false;
                // null keeps the defaults: no recipient and the flag off.
                if (value.isNull()) {
                } else if (value.toString() == QLatin1String("service")) {
                    // A service SMS has the flag set but no recipient.
                    accessOrService = true;
                } else if (value.isObject() && target.size() == 1 &&
                           (target.contains(QLatin1String("user")) ||
                            target.contains(QLatin1String("access")))) {
                    // The key decides the flag, the number the recipient, stored from 0:
                    // {"access": 2} gives the flag and 1, {"user": 1} no flag and 0.
                    accessOrService = target.contains(QLatin1String("access"));
                    recipient =
                        static_cast<std::uint8_t>(WholeNumber(target.begin().value(), 1, 255) - 1);
                } else {
                    throw TBadValue{QStringLiteral(
                        "expected null, \"service\", {\"user\": N} or {\"access\": N}")};
                }
                // Both are written together, so a flag from an earlier line cannot linger beside a
                // new recipient.
                assign([recipient, accessOrService](TStatusFields& F) {
                    F.SmsRecipient = recipient;
                    F.ExtFlags =
                        SetBits(F.ExtFlags, TStatusFields::EXT_ACCESS_SMS, accessOrService);
                });
            } else if (key == QLatin1String("gprs")) {
                assign([v = Flag(value)](TStatusFields& F) {
                    F.ExtFlags = SetBits(F.ExtFlags, TStatusFields::EXT_GPRS, v);
                });
            } else if (key == QLatin1String("voice_call")) {
                assign([v = Flag(value)](TStatusFields& F) {
                    F.StateFlags = SetBits(F.StateFlags, TStatusFields::STATE_VOICE_CALL, v);
                });
            } else if (key == QLatin1String("group1_armed")) {
                // The field bit means disarmed, hence the inversion: true clears it.
                assign([v = Flag(value)](TStatusFields& F) {
                    F.StateFlags = SetBits(F.StateFlags, TStatusFields::STATE_GROUP1_DISARMED, !v);
                });
            } else if (key == QLatin1String("group2_armed")) {
                assign([v = Flag(value)](TStatusFields& F) {
                    F.StateFlags = SetBits(F.StateFlags, TStatusFields::STATE_GROUP2_DISARMED, !v);
                });
            } else if (key == QLatin1String("balance")) {
                if (!value.isString()) {
                    throw TBadValue{QStringLiteral("expected a text")};
                }
                const QByteArray utf8 = value.toString().toUtf8();
                const std::string encoded = CodePage.FromUtf8(utf8.toStdString());
                // An extra '?' after the conversion marks a character it could not encode.
                // Comparing counts lets real question marks through: "12?" has one before and one
                // after.
                if (std::count(encoded.begin(), encoded.end(), '?') != utf8.count('?')) {
                    throw TBadValue{QStringLiteral("a character of it is not in code page 1251")};
                }
                if (encoded.size() > 255) {
                    throw TBadValue{QStringLiteral("longer than 255 characters")};
                }
                assign([encoded](TStatusFields& F) {
                    // The length is that of the full text, even when the text itself is cut to
                    // BALANCE_CAPACITY.
                    F.BalanceLength = static_cast<std::uint8_t>(encoded.size());
                    // Zeroed first, so a shorter text leaves no tail of a longer one.
                    F.BalanceText.fill(0);
                    std::copy_n(
                        encoded.begin(),
                        std::min<std::size_t>(encoded.size(), TStatusFields::BALANCE_CAPACITY),
                        F.BalanceText.begin());
                });
            } else {
                Error = QStringLiteral("unknown field \"%1\"").arg(key);
                return std::nullopt;
            }
        } catch (const TBadValue& bad) {
            // The helpers do not know which field they check, so its name is added here, as in
            // "gprs: expected true or false".
            Error = key + QStringLiteral(": ") + bad.Message;
            return std::nullopt;
        }
    }
    // Zone 5 in both lists gives 0x10, whose four trailing zeros plus 1 name zone 5; with several
    // such zones the lowest is named. Without this check the change applied last would win.
    if (const unsigned both = shorted & open) {
        Error = QStringLiteral("zone %1 is both in zone_short and zone_open")
                    .arg(std::countr_zero(both) + 1);
        return std::nullopt;
    }
    return line;
}

// Fields the line does not name keep the values passed in. The lambdas hold values already checked
// by Parse, so no check is repeated here, and the same line can be applied again.
void TScenarioLine::Apply(TStatusFields& Fields) const {
    for (const TAssignment& assignment : FAssignments) {
        assignment(Fields);
    }
}
