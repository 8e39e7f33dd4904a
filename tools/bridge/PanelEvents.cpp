#include "PanelEvents.h"

#include "PanelTables.h"
#include "StatusCodes.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The line's events that are happenings; the link's health has entities of its own.
constexpr std::string_view LineEvents[] = {"port opened", "port lost", "no frame", "frames resumed",
                                           "events dropped"};

QString Text(std::string_view Value) {
    return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

std::string TypeOf(std::string_view Event) {
    std::string type(Event);
    std::replace(type.begin(), type.end(), ' ', '_');
    return type;
}

std::string Started(bool On, const std::string& What) {
    return What + (On ? "_started" : "_ended");
}

// "zone/3/alarm": the list's name, the number and the part.
struct TLevel {
    std::string List;
    int Number = 0;
    std::string Part;
};

TLevel Split(const std::string& Level) {
    const std::size_t first = Level.find('/');
    if (first == std::string::npos) {
        return {{}, 0, Level};
    }
    const std::size_t second = Level.find('/', first + 1);
    if (second == std::string::npos) {
        return {Level.substr(0, first), 0, Level.substr(first + 1)};
    }
    return {Level.substr(0, first), std::stoi(Level.substr(first + 1, second - first - 1)),
            Level.substr(second + 1)};
}

// The happenings of one value's change, in order: each of the types with what they are about;
// none for a change that is no happening. Most changes are one happening; an activity that
// gives way to another is the end of the one and the start of the other.
std::vector<QJsonObject> Happenings(const TPanelValues::TItem& Before,
                                    const TPanelValues::TItem& After, const TStatusTexts& Texts,
                                    const TPanelNames& Names) {
    const TLevel level = Split(After.Level);
    const bool on = After.Payload == "true";
    QJsonObject happening;
    std::vector<std::string> types;
    std::string type;
    if (level.List == "zone") {
        const std::string zone = "zone_" + std::to_string(level.Number);
        if (level.Part == "line") {
            type = zone + "_" + After.Payload;
        } else if (level.Part == "alarm" || level.Part == "bypass") {
            type = Started(on, zone + "_" + level.Part);
        }
        happening[QStringLiteral("zone")] = level.Number;
        happening[QStringLiteral("name")] =
            Text(Names.Zones[static_cast<std::size_t>(level.Number - 1)]);
    } else if (level.List == "group") {
        const std::string group = "group_" + std::to_string(level.Number);
        if (level.Part == "armed") {
            type = group + (on ? "_armed" : "_disarmed");
        } else if (level.Part == "alarm_state" && After.Payload == TPanelValues::Triggered) {
            type = group + "_triggered";
        }
        happening[QStringLiteral("group")] = level.Number;
        happening[QStringLiteral("name")] =
            Text(Names.Groups[static_cast<std::size_t>(level.Number - 1)]);
    } else if (level.List == "trouble") {
        type = Started(on, level.Part);
        const auto code =
            std::find(TStatusCodes::Troubles.begin(), TStatusCodes::Troubles.end(), level.Part);
        happening[QStringLiteral("name")] =
            Text(TroubleNames[static_cast<std::size_t>(code - TStatusCodes::Troubles.begin())]);
    } else if (level.Part == "alarm") {
        type = Started(on, "alarm");
    } else if (level.Part == "modem_state") {
        type = "modem_" + After.Payload;
        happening[QStringLiteral("name")] = Text(Texts.ModemState);
    } else if (level.Part == "activity") {
        constexpr std::string_view none = TStatusCodes::Activities[0];
        if (Before.Payload != none) {
            types.push_back(Started(false, Before.Payload));
        }
        if (After.Payload != none) {
            type = Started(true, After.Payload);
        }
    }
    if (!type.empty()) {
        types.push_back(std::move(type));
    }
    std::vector<QJsonObject> happenings;
    for (const std::string& each : types) {
        happening[QStringLiteral("event_type")] = Text(each);
        happenings.push_back(happening);
    }
    return happenings;
}

std::vector<std::string> MakeTypes() {
    std::vector<std::string> types;
    for (int zone = 1; zone <= TStatusFields::ZONE_COUNT; ++zone) {
        const std::string prefix = "zone_" + std::to_string(zone) + "_";
        for (const std::string_view state : TStatusCodes::LineStates) {
            types.push_back(prefix + std::string(state));
        }
        for (const char* part : {"alarm", "bypass"}) {
            types.push_back(Started(true, prefix + part));
            types.push_back(Started(false, prefix + part));
        }
    }
    for (const std::string_view trouble : TStatusCodes::Troubles) {
        types.push_back(Started(true, std::string(trouble)));
        types.push_back(Started(false, std::string(trouble)));
    }
    for (int group = 1; group <= TPanelNames::GROUP_COUNT; ++group) {
        const std::string prefix = "group_" + std::to_string(group) + "_";
        for (const char* state : {"armed", "disarmed", "triggered"}) {
            types.push_back(prefix + state);
        }
    }
    types.push_back(Started(true, "alarm"));
    types.push_back(Started(false, "alarm"));
    for (const std::string_view state : TStatusCodes::ModemStateCodes()) {
        types.push_back("modem_" + std::string(state));
    }
    for (std::size_t activity = 1; activity < TStatusCodes::Activities.size(); ++activity) {
        types.push_back(Started(true, std::string(TStatusCodes::Activities[activity])));
        types.push_back(Started(false, std::string(TStatusCodes::Activities[activity])));
    }
    for (const std::string_view event : LineEvents) {
        types.push_back(TypeOf(event));
    }
    return types;
}

std::string Json(const QJsonObject& Object) {
    return QJsonDocument(Object).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

const std::vector<std::string>& TPanelEvents::Types() {
    static const std::vector<std::string> types = MakeTypes();
    return types;
}

std::vector<std::string> TPanelEvents::Between(const TPanelValues& Before,
                                               const TPanelValues& After, const TStatusTexts& Texts,
                                               const TPanelNames& Names, const TLineStamp& Stamp) {
    std::vector<std::string> happenings;
    const std::vector<TPanelValues::TItem>& before = Before.Items();
    const std::vector<TPanelValues::TItem>& after = After.Items();
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
        if (after[i] == before[i]) {
            continue;
        }
        for (QJsonObject& happening : Happenings(before[i], after[i], Texts, Names)) {
            happening[QStringLiteral("pc_time")] = Text(Stamp.PcTime);
            happening[QStringLiteral("time")] = Text(Texts.Time);
            happenings.push_back(Json(happening));
        }
    }
    return happenings;
}

std::vector<std::string> TPanelEvents::OfLine(std::string_view Line) {
    QJsonObject line =
        QJsonDocument::fromJson(QByteArray(Line.data(), static_cast<qsizetype>(Line.size())))
            .object();
    const std::string event = line.take(QStringLiteral("event")).toString().toStdString();
    if (std::find(std::begin(LineEvents), std::end(LineEvents), event) == std::end(LineEvents)) {
        return {};
    }
    line[QStringLiteral("event_type")] = Text(TypeOf(event));
    return {Json(line)};
}
