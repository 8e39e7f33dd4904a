// Every Home Assistant discovery configuration of a panel, without a broker: the topics each
// names are the bridge's, and each template, rendered by Jinja as Home Assistant renders it
// (RenderTemplates.py), gives the state and attributes Home Assistant is meant to show for a
// known frame.

#include "HomeAssistantDiscovery.h"
#include "LinkHealth.h"
#include "LiveProgram.h"
#include "PanelEvents.h"
#include "PanelStates.h"
#include "PanelValues.h"
#include "TempDir.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const TPanelTopics Topics("rxp4417", "hall");

// The panel the configurations describe.
THomeAssistantDiscovery::TPanel Panel() {
    return {.DiscoveryPrefix = "homeassistant",
            .PanelId = "hall",
            .Name = "Hall panel",
            .Manufacturer = "Maker",
            .SoftwareVersion = "9.9",
            .Names = TestNames()};
}

QJsonObject Object(const std::string& Json) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(Json)).object();
}

std::string String(const QJsonValue& Value) {
    return Value.toString().toStdString();
}

// The configurations by "COMPONENT/OBJECT".
std::map<std::string, QJsonObject> Configurations() {
    std::map<std::string, QJsonObject> configs;
    for (const THomeAssistantDiscovery::TConfig& config :
         THomeAssistantDiscovery::Configs(Panel(), Topics)) {
        // homeassistant/COMPONENT/rxp4417_hall/OBJECT/config
        const std::string topic = config.Topic;
        const std::size_t component = topic.find('/') + 1;
        const std::size_t node = topic.find('/', component) + 1;
        const std::size_t object = topic.find('/', node) + 1;
        const std::string key = topic.substr(component, node - component) +
                                topic.substr(object, topic.rfind('/') - object);
        EXPECT_EQ(topic, "homeassistant/" + key.substr(0, key.find('/')) + "/rxp4417_hall/" +
                             key.substr(key.find('/') + 1) + "/config");
        EXPECT_TRUE(configs.emplace(key, Object(config.Payload)).second) << "twice: " << key;
    }
    return configs;
}

// Renders each (template, payload) with Home Assistant's template engine, in one run of it.
std::vector<QJsonObject> Render(const std::vector<std::pair<std::string, std::string>>& Requests) {
    const TTempDir dir;
    std::string lines;
    for (const auto& [templateText, payload] : Requests) {
        lines += QJsonDocument(
                     QJsonObject{{QStringLiteral("template"), QString::fromStdString(templateText)},
                                 {QStringLiteral("payload"), QString::fromStdString(payload)}})
                     .toJson(QJsonDocument::Compact)
                     .toStdString() +
                 "\n";
    }
    const std::string in = dir.Write("requests.jsonl", lines);
    const std::string out = dir.File("answers.jsonl");
    const TLiveProgram::TEnd rendered =
        TLiveProgram::Run(QStringLiteral(RXP4417_PYTHON), {QStringLiteral(RXP4417_RENDERER)},
                          {.StandardInput = QString::fromStdString(in),
                           .StandardOutput = QString::fromStdString(out)});
    EXPECT_EQ(rendered.Exit, 0) << rendered.StartProblem << rendered.Errors;
    std::vector<QJsonObject> answers;
    std::ifstream answersFile(out);
    for (std::string line; std::getline(answersFile, line);) {
        answers.push_back(Object(line));
    }
    EXPECT_EQ(answers.size(), Requests.size());
    answers.resize(Requests.size());
    return answers;
}

// One entity, one frame (or line health), and what Home Assistant is to show.
struct TEntityCase {
    std::string Name;
    std::string Entity; // "COMPONENT/OBJECT"
    std::function<void(TStatusFields&)> Frame = {};
    TLinkHealth Link = {};
    std::string State;
    std::string Attributes = {}; // a JSON object; empty: the entity has none
};

void Bits(std::uint16_t Troubles, TStatusFields& Fields) {
    Fields.Troubles = static_cast<std::uint8_t>(Troubles & 0xFF);
    Fields.ExtFlags =
        static_cast<std::uint8_t>(((Troubles >> 8) & 1 ? TStatusFields::EXT_TROUBLE8 : 0) |
                                  ((Troubles >> 9) & 1 ? TStatusFields::EXT_TROUBLE9 : 0));
}

std::vector<TEntityCase> Cases() {
    std::vector<TEntityCase> cases;
    // Each zone on a frame where it alone differs: a mistake in a zone's index shows.
    for (int zone = 0; zone < 6; ++zone) {
        const std::string object = "zone" + std::to_string(zone + 1);
        const auto only = [zone](std::uint8_t TStatusFields::*Mask, bool Set) {
            return [zone, Mask, Set](TStatusFields& F) {
                F.*Mask =
                    static_cast<std::uint8_t>(Set ? F.*Mask | (1 << zone) : F.*Mask & ~(1 << zone));
            };
        };
        cases.push_back({.Name = object + " shorted alone",
                         .Entity = "sensor/" + object + "_line",
                         .Frame = only(&TStatusFields::ZoneFaultMask, true),
                         .State = "short",
                         .Attributes = R"({"text":"КЗ"})"});
        cases.push_back({.Name = object + " in alarm alone",
                         .Entity = "binary_sensor/" + object + "_alarm",
                         .Frame = only(&TStatusFields::ZoneAlarmMask, true),
                         .State = "ON"});
        cases.push_back({.Name = object + " bypassed alone",
                         .Entity = "binary_sensor/" + object + "_bypass",
                         .Frame = only(&TStatusFields::ZoneEnabledMask, false),
                         .State = "ON"});
        cases.push_back({.Name = object + " voltage among others",
                         .Entity = "sensor/" + object + "_voltage",
                         .Frame =
                             [](TStatusFields& F) {
                                 for (std::size_t z = 0; z < F.ZoneVoltage.size(); ++z) {
                                     F.ZoneVoltage[z] = static_cast<std::uint8_t>(18 * z + 27);
                                 }
                             },
                         .State = std::to_string(zone + 1) + ".5"});
    }
    cases.insert(
        cases.end(),
        {
            {.Name = "a line at rest",
             .Entity = "sensor/zone3_line",
             .State = "normal",
             .Attributes = R"({"text":"Норма"})"},
            {.Name = "an open line",
             .Entity = "sensor/zone3_line",
             .Frame = [](TStatusFields& F) { F.ZoneFaultMask = F.ZoneBreakMask = 1 << 2; },
             .State = "open",
             .Attributes = R"({"text":"Обрыв"})"},
            {.Name = "no alarm", .Entity = "binary_sensor/zone3_alarm", .State = "OFF"},
            {.Name = "the next zone's alarm",
             .Entity = "binary_sensor/zone3_alarm",
             .Frame = [](TStatusFields& F) { F.ZoneAlarmMask = 1 << 3; },
             .State = "OFF"},
            {.Name = "not bypassed", .Entity = "binary_sensor/zone3_bypass", .State = "OFF"},
        });
    // Each trouble on its bit alone, and off with every other bit.
    for (int bit = 0; bit < 10; ++bit) {
        const std::string entity = "binary_sensor/trouble" + std::to_string(bit);
        cases.push_back(
            {.Name = "trouble bit " + std::to_string(bit) + " alone",
             .Entity = entity,
             .Frame = [bit](TStatusFields& F) { Bits(static_cast<std::uint16_t>(1 << bit), F); },
             .State = "ON"});
        cases.push_back({.Name = "every trouble bit but " + std::to_string(bit),
                         .Entity = entity,
                         .Frame =
                             [bit](TStatusFields& F) {
                                 Bits(static_cast<std::uint16_t>(0x3FF & ~(1 << bit)), F);
                             },
                         .State = "OFF"});
    }
    cases.insert(
        cases.end(),
        {
            {.Name = "a temperature", .Entity = "sensor/temperature", .State = "21"},
            {.Name = "a temperature below zero",
             .Entity = "sensor/temperature",
             .Frame = [](TStatusFields& F) { F.Temperature = -5; },
             .State = "-5"},
            {.Name = "no temperature reading: unknown",
             .Entity = "sensor/temperature",
             .Frame = [](TStatusFields& F) { F.Temperature = TStatusFields::NO_TEMPERATURE; },
             .State = "None"},
            {.Name = "the supply, a point for the comma",
             .Entity = "sensor/supply_voltage",
             .State = "13.8"},
            {.Name = "the GSM level without its sign", .Entity = "sensor/gsm_level", .State = "80"},
            {.Name = "the modem working",
             .Entity = "sensor/modem_state",
             .State = "working",
             .Attributes = R"({"text":"Рабочий режим","number":0})"},
            {.Name = "a modem state that shares its text",
             .Entity = "sensor/modem_state",
             .Frame = [](TStatusFields& F) { F.ModemState = 3; },
             .State = "modem_power_on",
             .Attributes = R"({"text":"Включение модема","number":3})"},
            {.Name = "the last modem state",
             .Entity = "sensor/modem_state",
             .Frame = [](TStatusFields& F) { F.ModemState = 16; },
             .State = "gprs_setup",
             .Attributes = R"({"text":"Инициализация GPRS","number":16})"},
            {.Name = "a modem state past the table",
             .Entity = "sensor/modem_state",
             .Frame = [](TStatusFields& F) { F.ModemState = 17; },
             .State = "unknown",
             .Attributes = R"({"text":"#17","number":17})"},
            {.Name = "no operation: unknown", .Entity = "sensor/time_to_end", .State = "None"},
            {.Name = "an operation's seconds",
             .Entity = "sensor/time_to_end",
             .Frame = [](TStatusFields& F) { F.TimeToEnd = 5; },
             .State = "5"},
            {.Name = "the log's positions wrapped",
             .Entity = "sensor/events_in_log",
             .Frame =
                 [](TStatusFields& F) {
                     F.LogBegin = 65530;
                     F.LogEnd = 5;
                 },
             .State = "-65525"},
            {.Name = "nothing sent",
             .Entity = "sensor/activity",
             .State = "none",
             .Attributes = R"({"text":"","number":null})"},
            {.Name = "an SMS to user 3",
             .Entity = "sensor/activity",
             .Frame = [](TStatusFields& F) { F.SmsRecipient = 2; },
             .State = "user_sms",
             .Attributes = R"({"text":"Отправка СМС пользователю [3]","number":3})"},
            {.Name = "an access SMS",
             .Entity = "sensor/activity",
             .Frame =
                 [](TStatusFields& F) {
                     F.SmsRecipient = 0;
                     F.ExtFlags = TStatusFields::EXT_ACCESS_SMS;
                 },
             .State = "access_sms",
             .Attributes = R"({"text":"Отправка СМС доступа, тел [1]","number":1})"},
            {.Name = "a voice call",
             .Entity = "sensor/activity",
             .Frame = [](TStatusFields& F) { F.StateFlags = TStatusFields::STATE_VOICE_CALL; },
             .State = "voice_call",
             .Attributes = R"({"text":"Голосовой звонок","number":null})"},
            {.Name = "a balance in roubles",
             .Entity = "sensor/balance",
             .Frame =
                 [](TStatusFields& F) {
                     const char text[] = "118,95\xF0"; // code page 1251
                     F.BalanceLength = 7;
                     std::copy(text, text + 7, F.BalanceText.begin());
                 },
             .State = "118.95",
             .Attributes = R"({"currency":"р","text":"118,95р"})"},
            {.Name = "no balance: unknown",
             .Entity = "sensor/balance",
             .State = "None",
             .Attributes = R"({"currency":null,"text":""})"},
            {.Name = "group 1 armed",
             .Entity = "binary_sensor/group1_armed",
             .State = "ON",
             .Attributes = R"({"text":"Поставлена под охрану"})"},
            {.Name = "group 2 disarmed",
             .Entity = "binary_sensor/group2_armed",
             .Frame = [](TStatusFields& F) { F.StateFlags = TStatusFields::STATE_GROUP2_DISARMED; },
             .State = "OFF",
             .Attributes = R"({"text":"Снята с охраны"})"},
            {.Name = "armed and quiet", .Entity = "sensor/group1_alarm_state", .State = "armed"},
            {.Name = "armed and a zone in alarm",
             .Entity = "sensor/group1_alarm_state",
             .Frame =
                 [](TStatusFields& F) {
                     F.ZoneAlarmMask = 1 << 5;
                     F.StateFlags = TStatusFields::STATE_GROUP2_DISARMED;
                 },
             .State = "triggered"},
            {.Name = "disarmed while a zone is in alarm",
             .Entity = "sensor/group2_alarm_state",
             .Frame =
                 [](TStatusFields& F) {
                     F.ZoneAlarmMask = 1 << 5;
                     F.StateFlags = TStatusFields::STATE_GROUP2_DISARMED;
                 },
             .State = "disarmed"},
            {.Name = "any zone in alarm",
             .Entity = "binary_sensor/alarm",
             .Frame = [](TStatusFields& F) { F.ZoneAlarmMask = 1 << 5; },
             .State = "ON"},
            {.Name = "no zone in alarm", .Entity = "binary_sensor/alarm", .State = "OFF"},
        });
    const TLinkHealth link = {.Line = {.CrcErrors = 2, .Resyncs = 1, .Skipped = 13},
                              .Unconfirmed = 4,
                              .EventsDropped = 7,
                              .SinceFrameS = 0.25};
    cases.insert(
        cases.end(),
        {
            {.Name = "checksum failures",
             .Entity = "sensor/link_crc_errors",
             .Link = link,
             .State = "2"},
            {.Name = "resynchronisations",
             .Entity = "sensor/link_resyncs",
             .Link = link,
             .State = "1"},
            {.Name = "bytes skipped", .Entity = "sensor/link_skipped", .Link = link, .State = "13"},
            {.Name = "unconfirmed frames",
             .Entity = "sensor/link_unconfirmed",
             .Link = link,
             .State = "4"},
            {.Name = "since the last frame",
             .Entity = "sensor/link_since_frame",
             .Link = link,
             .State = "0.25"},
            {.Name = "no frame yet: unknown", .Entity = "sensor/link_since_frame", .State = "None"},
        });
    return cases;
}

TEST(HomeAssistantDiscovery, EveryTemplateRendersWhatHomeAssistantIsToShow) {
    const std::map<std::string, QJsonObject> configs = Configurations();
    const std::vector<TEntityCase> cases = Cases();
    std::vector<std::pair<std::string, std::string>> requests;
    std::set<std::string> covered;
    for (const TEntityCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const auto config = configs.find(row.Entity);
        ASSERT_NE(config, configs.end()) << row.Entity;
        covered.insert(row.Entity);
        std::string payload;
        if (String(config->second[QStringLiteral("state_topic")]) == Topics.Link()) {
            payload = row.Link.Json();
        } else {
            const TPanelFrame frame = PanelState(row.Frame);
            payload = TPanelValues(frame.Fields, frame.Texts, TestNames()).StateJson(frame.Texts);
        }
        requests.push_back({String(config->second[QStringLiteral("value_template")]), payload});
        requests.push_back(
            {String(config->second[QStringLiteral("json_attributes_template")]), payload});
    }
    const std::vector<QJsonObject> answers = Render(requests);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const TEntityCase& row = cases[i];
        SCOPED_TRACE(row.Name + " (" + row.Entity + ")");
        const QJsonObject& config = configs.at(row.Entity);
        const QJsonObject& state = answers[2 * i];
        ASSERT_FALSE(state.contains(QStringLiteral("error")))
            << String(state[QStringLiteral("error")]);
        EXPECT_EQ(String(state[QStringLiteral("value")]), row.State);
        if (config.contains(QStringLiteral("options"))) {
            EXPECT_TRUE(config[QStringLiteral("options")].toArray().contains(
                QString::fromStdString(row.State)))
                << "an option of the enum";
        }
        const QJsonObject& attributes = answers[2 * i + 1];
        if (row.Attributes.empty()) {
            EXPECT_FALSE(config.contains(QStringLiteral("json_attributes_template")));
            continue;
        }
        EXPECT_EQ(Object(String(attributes[QStringLiteral("value")])), Object(row.Attributes))
            << String(attributes[QStringLiteral("value")])
            << String(attributes[QStringLiteral("error")]);
    }
    for (const auto& [entity, config] : configs) {
        if (config.contains(QStringLiteral("value_template"))) {
            EXPECT_TRUE(covered.count(entity)) << "no row renders " << entity;
        }
    }
}

TEST(HomeAssistantDiscovery, EachConfigurationNamesTheBridgesTopicsItsIdsDeviceAndOrigin) {
    const std::map<std::string, QJsonObject> configs = Configurations();
    const std::set<std::string> stateTopics = {Topics.State(), Topics.Link(), Topics.Availability(),
                                               Topics.Timeline()};
    std::set<std::string> uniqueIds;
    std::map<std::string, int> components;
    for (const auto& [entity, config] : configs) {
        SCOPED_TRACE(entity);
        const std::string component = entity.substr(0, entity.find('/'));
        const std::string object = entity.substr(entity.find('/') + 1);
        ++components[component];
        const std::string id = "rxp4417_hall_" + object;
        EXPECT_EQ(String(config[QStringLiteral("unique_id")]), id);
        EXPECT_EQ(String(config[QStringLiteral("object_id")]), id) << "for releases before 2025.10";
        EXPECT_EQ(String(config[QStringLiteral("default_entity_id")]), component + "." + id);
        uniqueIds.insert(id);
        EXPECT_FALSE(String(config[QStringLiteral("name")]).empty());
        EXPECT_TRUE(stateTopics.count(String(config[QStringLiteral("state_topic")])));
        if (config.contains(QStringLiteral("json_attributes_topic"))) {
            EXPECT_EQ(String(config[QStringLiteral("json_attributes_topic")]), Topics.State());
        }

        // The diagnostics follow the bridge alone, and so does the timeline, whose happenings
        // come while the panel is offline (the line back, the first frame after it); the
        // panel's entities follow the panel too.
        std::vector<std::string> availability;
        for (const QJsonValue& entry : config[QStringLiteral("availability")].toArray()) {
            availability.push_back(String(entry[QStringLiteral("topic")]));
        }
        const bool diagnostic = String(config[QStringLiteral("entity_category")]) == "diagnostic";
        EXPECT_EQ(diagnostic, object.starts_with("link_") || object == "connectivity");
        const bool bridgeAlone = diagnostic || entity == "event/timeline";
        const std::vector<std::string> bridge = {Topics.Bridge()};
        const std::vector<std::string> both = {Topics.Bridge(), Topics.Availability()};
        EXPECT_EQ(availability, bridgeAlone ? bridge : both);
        EXPECT_EQ(config.contains(QStringLiteral("availability_mode")), !bridgeAlone);
        if (!bridgeAlone) {
            EXPECT_EQ(String(config[QStringLiteral("availability_mode")]), "all");
        }

        // Home Assistant refuses a configuration whose device or origin holds a key it does
        // not know: only keys that the releases of the last years all know.
        const QJsonObject device = config[QStringLiteral("device")].toObject();
        EXPECT_EQ(device,
                  (QJsonObject{
                      {QStringLiteral("identifiers"), QJsonArray{QStringLiteral("rxp4417_hall")}},
                      {QStringLiteral("name"), QStringLiteral("Hall panel")},
                      {QStringLiteral("model"), QStringLiteral("RXP4417")},
                      {QStringLiteral("manufacturer"), QStringLiteral("Maker")},
                      {QStringLiteral("sw_version"), QStringLiteral("rxp4417-bridge 9.9")}}));
        EXPECT_EQ(config[QStringLiteral("origin")].toObject(),
                  (QJsonObject{{QStringLiteral("name"), QStringLiteral("rxp4417-bridge")},
                               {QStringLiteral("sw_version"), QStringLiteral("9.9")}}));
        if (config.contains(QStringLiteral("options"))) {
            const QJsonArray options = config[QStringLiteral("options")].toArray();
            std::set<QString> distinct;
            for (const QJsonValue& option : options) {
                distinct.insert(option.toString());
            }
            EXPECT_EQ(distinct.size(), static_cast<std::size_t>(options.size()))
                << "each option once";
        }
    }
    EXPECT_EQ(uniqueIds.size(), configs.size());
    EXPECT_EQ(components,
              (std::map<std::string, int>{{"binary_sensor", 26}, {"event", 1}, {"sensor", 27}}));

    // The names the user gave.
    EXPECT_EQ(String(configs.at("sensor/zone3_line")[QStringLiteral("name")]), "Front door line");
    EXPECT_EQ(String(configs.at("binary_sensor/zone1_alarm")[QStringLiteral("name")]),
              "Zone 1 alarm");
    EXPECT_EQ(String(configs.at("sensor/group2_alarm_state")[QStringLiteral("name")]),
              "Склад alarm state");

    // The panel's connectivity reads its availability as it is.
    const QJsonObject& connectivity = configs.at("binary_sensor/connectivity");
    EXPECT_EQ(String(connectivity[QStringLiteral("state_topic")]), Topics.Availability());
    EXPECT_EQ(String(connectivity[QStringLiteral("payload_on")]), "online");
    EXPECT_EQ(String(connectivity[QStringLiteral("payload_off")]), "offline");
    EXPECT_EQ(String(connectivity[QStringLiteral("device_class")]), "connectivity");

    // The timeline names every type a happening may have.
    const QJsonObject& timeline = configs.at("event/timeline");
    EXPECT_EQ(String(timeline[QStringLiteral("state_topic")]), Topics.Timeline());
    std::vector<std::string> types;
    for (const QJsonValue& type : timeline[QStringLiteral("event_types")].toArray()) {
        types.push_back(String(type));
    }
    EXPECT_EQ(types, TPanelEvents::Types());
}

} // namespace
