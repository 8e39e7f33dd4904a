#include "HomeAssistantDiscovery.h"

#include "PanelEvents.h"
#include "PanelTables.h"
#include "PanelValues.h"
#include "StatusCodes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string_view>

namespace {

QString Text(std::string_view Value) {
    return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

template <typename TCodes> QJsonArray Options(const TCodes& Codes) {
    QJsonArray options;
    for (const std::string_view code : Codes) {
        options.append(Text(code));
    }
    return options;
}

// A value of the state's values, as it is: a null renders as "None", which Home Assistant
// shows as unknown.
std::string Value(const std::string& Path) {
    return "{{ value_json.value." + Path + " }}";
}

// A boolean value as a binary sensor's payload.
std::string OnWhen(const std::string& Path) {
    return "{{ 'ON' if value_json.value." + Path + " else 'OFF' }}";
}

// The attributes an entity shows beside its state: the window's text and the like, each
// Name = Template expression.
std::string Attributes(std::initializer_list<std::pair<const char*, std::string>> Members) {
    std::string members;
    for (const auto& [name, expression] : Members) {
        members += (members.empty() ? "'" : ", '") + std::string(name) + "': " + expression;
    }
    return "{{ {" + members + "} | tojson }}";
}

QJsonObject Measurement(const char* DeviceClass, const char* Unit) {
    QJsonObject extra{{QStringLiteral("state_class"), QStringLiteral("measurement")}};
    if (Unit != nullptr) {
        extra[QStringLiteral("unit_of_measurement")] = QString::fromUtf8(Unit);
    }
    if (DeviceClass != nullptr) {
        extra[QStringLiteral("device_class")] = QString::fromUtf8(DeviceClass);
    }
    return extra;
}

QJsonObject Enum(QJsonArray Options) {
    return {{QStringLiteral("device_class"), QStringLiteral("enum")},
            {QStringLiteral("options"), Options}};
}

QJsonObject Class(const char* DeviceClass) {
    return {{QStringLiteral("device_class"), QString::fromUtf8(DeviceClass)}};
}

QJsonObject Counter() {
    return {{QStringLiteral("state_class"), QStringLiteral("total_increasing")}};
}

// Extra of an entity about the bridge's own work rather than the panel's state: Home Assistant
// shows it apart, among the device's diagnostics.
QJsonObject Diagnostic(QJsonObject Extra) {
    Extra[QStringLiteral("entity_category")] = QStringLiteral("diagnostic");
    return Extra;
}

class TBuilder {
public:
    // Whose availability an entity follows.
    enum class TFollows {
        Panel,  // the bridge's and the panel's: frames arrive
        Bridge, // the bridge's alone: the line's health, known while the panel is silent,
                // and the timeline, whose happenings come while the panel is away too
    };

    TBuilder(const THomeAssistantDiscovery::TPanel& Panel, const TPanelTopics& Topics)
        : FPanel(Panel), FTopics(Topics), FNode("rxp4417_" + Panel.PanelId) {
        FDevice[QStringLiteral("identifiers")] = QJsonArray{Text(FNode)};
        FDevice[QStringLiteral("name")] = Text(Panel.Name);
        FDevice[QStringLiteral("model")] = QStringLiteral("RXP4417");
        if (!Panel.Manufacturer.empty()) {
            FDevice[QStringLiteral("manufacturer")] = Text(Panel.Manufacturer);
        }
        FDevice[QStringLiteral("sw_version")] =
            Text(std::string(THomeAssistantDiscovery::Origin) + " " + Panel.SoftwareVersion);
        FOrigin[QStringLiteral("name")] = QString::fromUtf8(THomeAssistantDiscovery::Origin);
        FOrigin[QStringLiteral("sw_version")] = Text(Panel.SoftwareVersion);
    }

    // One entity of Component; Extra holds its topics, templates, class and unit.
    void Add(const char* Component, const std::string& Object, const std::string& Name,
             TFollows Follows, QJsonObject Extra) {
        const std::string id = FNode + "_" + Object;
        Extra[QStringLiteral("name")] = Text(Name);
        Extra[QStringLiteral("unique_id")] = Text(id);
        Extra[QStringLiteral("default_entity_id")] = Text(std::string(Component) + "." + id);
        Extra[QStringLiteral("object_id")] = Text(id);
        QJsonArray availability{QJsonObject{{QStringLiteral("topic"), Text(FTopics.Bridge())}}};
        if (Follows == TFollows::Panel) {
            availability.append(
                QJsonObject{{QStringLiteral("topic"), Text(FTopics.Availability())}});
            Extra[QStringLiteral("availability_mode")] = QStringLiteral("all");
        }
        Extra[QStringLiteral("availability")] = availability;
        Extra[QStringLiteral("device")] = FDevice;
        Extra[QStringLiteral("origin")] = FOrigin;
        FConfigs.push_back(
            {FPanel.DiscoveryPrefix + "/" + Component + "/" + FNode + "/" + Object + "/config",
             QJsonDocument(Extra).toJson(QJsonDocument::Compact).toStdString()});
    }

    // An entity of the panel that reads the state object through Template, with Attributes
    // from it when given.
    void AddState(const char* Component, const std::string& Object, const std::string& Name,
                  const std::string& Template, QJsonObject Extra,
                  const std::string& AttributesTemplate = {}) {
        Extra[QStringLiteral("state_topic")] = Text(FTopics.State());
        Extra[QStringLiteral("value_template")] = Text(Template);
        if (!AttributesTemplate.empty()) {
            Extra[QStringLiteral("json_attributes_topic")] = Text(FTopics.State());
            Extra[QStringLiteral("json_attributes_template")] = Text(AttributesTemplate);
        }
        Add(Component, Object, Name, TFollows::Panel, Extra);
    }

    std::vector<THomeAssistantDiscovery::TConfig> Take() { return std::move(FConfigs); }

private:
    const THomeAssistantDiscovery::TPanel& FPanel;
    const TPanelTopics& FTopics;
    std::string FNode;
    QJsonObject FDevice;
    QJsonObject FOrigin;
    std::vector<THomeAssistantDiscovery::TConfig> FConfigs;
};

void AddZones(TBuilder& Builder, const TPanelNames& Names) {
    for (std::size_t zone = 0; zone < Names.Zones.size(); ++zone) {
        const std::string object = "zone" + std::to_string(zone + 1);
        const std::string& name = Names.Zones[zone];
        const std::string values = "zones[" + std::to_string(zone) + "].";
        const std::string texts = "value_json.zones[" + std::to_string(zone) + "].";
        Builder.AddState("sensor", object + "_line", name + " line", Value(values + "line"),
                         Enum(Options(TStatusCodes::LineStates)),
                         Attributes({{"text", texts + "state"}}));
        Builder.AddState("binary_sensor", object + "_alarm", name + " alarm",
                         OnWhen(values + "alarm"), Class("safety"));
        Builder.AddState("binary_sensor", object + "_bypass", name + " bypass",
                         OnWhen(values + "bypass"), {});
        Builder.AddState("sensor", object + "_voltage", name + " voltage",
                         Value(values + "voltage"), Measurement("voltage", "V"));
    }
}

void AddTroubles(TBuilder& Builder) {
    for (std::size_t bit = 0; bit < TStatusCodes::Troubles.size(); ++bit) {
        Builder.AddState(
            "binary_sensor", "trouble" + std::to_string(bit), std::string(TroubleNames[bit]),
            OnWhen("troubles." + std::string(TStatusCodes::Troubles[bit])), Class("problem"));
    }
}

void AddPanelItems(TBuilder& Builder) {
    Builder.AddState("sensor", "temperature", "Temperature", Value("temperature"),
                     Measurement("temperature", "°C"));
    Builder.AddState("sensor", "supply_voltage", "Supply voltage", Value("supply_voltage"),
                     Measurement("voltage", "V"));
    Builder.AddState("sensor", "gsm_level", "GSM level", Value("gsm_level"),
                     Measurement(nullptr, "%"));
    Builder.AddState("sensor", "modem_state", "Modem state", Value("modem_state"),
                     Enum(Options(TStatusCodes::ModemStateCodes())),
                     Attributes({{"text", "value_json.modem_state"},
                                 {"number", "value_json.value.modem_state_number"}}));
    Builder.AddState("sensor", "time_to_end", "Time to the end of the operation",
                     Value("time_to_end"), Measurement("duration", "s"));
    Builder.AddState("sensor", "events_in_log", "Events in the log", Value("events_in_log"),
                     Measurement(nullptr, nullptr));
    Builder.AddState("sensor", "activity", "Activity", Value("activity"),
                     Enum(Options(TStatusCodes::Activities)),
                     Attributes({{"text", "value_json.activity"},
                                 {"number", "value_json.value.activity_number"}}));
    Builder.AddState(
        "sensor", "balance", "Balance", Value("balance"), Measurement(nullptr, nullptr),
        Attributes({{"currency", "value_json.value.currency"}, {"text", "value_json.balance"}}));
}

void AddAlarm(TBuilder& Builder, const TPanelNames& Names) {
    for (std::size_t group = 0; group < Names.Groups.size(); ++group) {
        const std::string object = "group" + std::to_string(group + 1);
        const std::string values = "groups[" + std::to_string(group) + "].";
        Builder.AddState("binary_sensor", object + "_armed", Names.Groups[group] + " armed",
                         OnWhen(values + "armed"), {},
                         Attributes({{"text", "value_json.group" + std::to_string(group + 1)}}));
        Builder.AddState("sensor", object + "_alarm_state", Names.Groups[group] + " alarm state",
                         Value(values + "alarm_state"), Enum(Options(TPanelValues::AlarmStates)));
    }
    Builder.AddState("binary_sensor", "alarm", "Alarm", OnWhen("alarm"), Class("safety"));
}

void AddTimeline(TBuilder& Builder, const TPanelTopics& Topics) {
    QJsonArray types;
    for (const std::string& type : TPanelEvents::Types()) {
        types.append(Text(type));
    }
    // Home Assistant records a happening of an unavailable entity as "unavailable": the line's
    // return and what the first frame after it starts go out before the panel is online again.
    Builder.Add("event", "timeline", "Timeline", TBuilder::TFollows::Bridge,
                {{QStringLiteral("state_topic"), Text(Topics.Timeline())},
                 {QStringLiteral("event_types"), types}});
}

void AddLineHealth(TBuilder& Builder, const TPanelTopics& Topics) {
    Builder.Add("binary_sensor", "connectivity", "Panel", TBuilder::TFollows::Bridge,
                Diagnostic({{QStringLiteral("state_topic"), Text(Topics.Availability())},
                            {QStringLiteral("payload_on"), QStringLiteral("online")},
                            {QStringLiteral("payload_off"), QStringLiteral("offline")},
                            {QStringLiteral("device_class"), QStringLiteral("connectivity")}}));
    const auto link = [&](const char* Object, const char* Name, const char* Field,
                          QJsonObject Extra) {
        Extra[QStringLiteral("state_topic")] = Text(Topics.Link());
        Extra[QStringLiteral("value_template")] =
            Text("{{ value_json." + std::string(Field) + " }}");
        Builder.Add("sensor", Object, Name, TBuilder::TFollows::Bridge, Diagnostic(Extra));
    };
    link("link_crc_errors", "Checksum failures", "crc_errors", Counter());
    link("link_resyncs", "Resynchronisations", "resyncs", Counter());
    link("link_skipped", "Bytes skipped", "skipped", Counter());
    link("link_unconfirmed", "Unconfirmed frames", "unconfirmed", Counter());
    link("link_since_frame", "Since the last frame", "since_frame_s", Measurement("duration", "s"));
}

} // namespace

std::vector<THomeAssistantDiscovery::TConfig>
THomeAssistantDiscovery::Configs(const TPanel& Panel, const TPanelTopics& Topics) {
    TBuilder builder(Panel, Topics);
    AddZones(builder, Panel.Names);
    AddTroubles(builder);
    AddPanelItems(builder);
    AddAlarm(builder, Panel.Names);
    AddTimeline(builder, Topics);
    AddLineHealth(builder, Topics);
    return builder.Take();
}

std::string THomeAssistantDiscovery::StatusTopic(const std::string& DiscoveryPrefix) {
    return DiscoveryPrefix + "/status";
}
