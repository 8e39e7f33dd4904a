#include "HomeAssistantDiscovery.h"

#include "PanelTables.h"
#include "StatusFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string_view>

namespace {

QString Text(std::string_view Value) {
    return QString::fromUtf8(Value.data(), static_cast<qsizetype>(Value.size()));
}

// A zone line's states, the window's texts in their order.
QJsonArray LineStateOptions() {
    QJsonArray options;
    for (const std::string_view name : LineStateNames) {
        options.append(Text(name));
    }
    return options;
}

// The state object's text Field, or "None" (unknown) where it is empty.
std::string TextOrUnknown(const std::string& Field) {
    return "{{ " + Field + " or 'None' }}";
}

// The same as a number: the locale's decimal comma made a point, a unit sign taken off.
std::string NumberOrUnknown(const std::string& Field, const std::string& Strip = "") {
    std::string value = Field + " | replace(',', '.')";
    if (!Strip.empty()) {
        value += " | replace('" + Strip + "', '')";
    }
    return "{{ " + value + " or 'None' }}";
}

std::string OnWhen(const std::string& Condition) {
    return "{{ 'ON' if " + Condition + " else 'OFF' }}";
}

class TBuilder {
public:
    TBuilder(const THomeAssistantDiscovery::TPanel& Panel, const TPanelTopics& Topics)
        : FPanel(Panel), FTopics(Topics), FNode("rxp4417_" + Panel.PanelId) {
        FDevice[QStringLiteral("identifiers")] = QJsonArray{Text(FNode)};
        FDevice[QStringLiteral("name")] = Text(Panel.Name);
        FDevice[QStringLiteral("model")] = QStringLiteral("RXP4417");
        FDevice[QStringLiteral("sw_version")] = Text(Panel.SoftwareVersion);
    }

    // One entity of Component reading StateTopic through Template; Extra adds its class,
    // unit and the like.
    void Add(const char* Component, const std::string& Object, const std::string& Name,
             const std::string& StateTopic, const std::string& Template, QJsonObject Extra = {}) {
        const std::string id = FNode + "_" + Object;
        Extra[QStringLiteral("name")] = Text(Name);
        Extra[QStringLiteral("unique_id")] = Text(id);
        Extra[QStringLiteral("object_id")] = Text(id);
        Extra[QStringLiteral("state_topic")] = Text(StateTopic);
        Extra[QStringLiteral("value_template")] = Text(Template);
        Extra[QStringLiteral("availability_topic")] = Text(FTopics.Availability());
        Extra[QStringLiteral("payload_available")] = QStringLiteral("online");
        Extra[QStringLiteral("payload_not_available")] = QStringLiteral("offline");
        Extra[QStringLiteral("device")] = FDevice;
        FConfigs.push_back(
            {FPanel.DiscoveryPrefix + "/" + Component + "/" + FNode + "/" + Object + "/config",
             QJsonDocument(Extra).toJson(QJsonDocument::Compact).toStdString()});
    }

    std::vector<THomeAssistantDiscovery::TConfig> Take() { return std::move(FConfigs); }

private:
    const THomeAssistantDiscovery::TPanel& FPanel;
    const TPanelTopics& FTopics;
    std::string FNode;
    QJsonObject FDevice;
    std::vector<THomeAssistantDiscovery::TConfig> FConfigs;
};

QJsonObject Measurement(const char* DeviceClass, const char* Unit) {
    QJsonObject extra{{QStringLiteral("state_class"), QStringLiteral("measurement")},
                      {QStringLiteral("unit_of_measurement"), QString::fromUtf8(Unit)}};
    if (DeviceClass != nullptr) {
        extra[QStringLiteral("device_class")] = QString::fromUtf8(DeviceClass);
    }
    return extra;
}

QJsonObject Diagnostic(QJsonObject Extra) {
    Extra[QStringLiteral("entity_category")] = QStringLiteral("diagnostic");
    return Extra;
}

QJsonObject Counter() {
    return Diagnostic({{QStringLiteral("state_class"), QStringLiteral("total_increasing")}});
}

} // namespace

std::vector<THomeAssistantDiscovery::TConfig>
THomeAssistantDiscovery::Configs(const TPanel& Panel, const TPanelTopics& Topics) {
    const std::string& state = Topics.State();
    TBuilder builder(Panel, Topics);

    constexpr int ZoneCount = TStatusFields::ZONE_COUNT;
    for (int zone = 1; zone <= ZoneCount; ++zone) {
        const std::string number = std::to_string(zone);
        const std::string object = "zone" + number;
        const std::string field = "value_json.zones[" + std::to_string(zone - 1) + "].";
        builder.Add("sensor", object + "_line", "Zone " + number + " line", state,
                    TextOrUnknown(field + "state"),
                    {{QStringLiteral("device_class"), QStringLiteral("enum")},
                     {QStringLiteral("options"), LineStateOptions()}});
        builder.Add("binary_sensor", object + "_alarm", "Zone " + number + " alarm", state,
                    OnWhen(field + "alarm"),
                    {{QStringLiteral("device_class"), QStringLiteral("safety")}});
        builder.Add("binary_sensor", object + "_bypass", "Zone " + number + " bypass", state,
                    OnWhen(field + "bypass"));
        builder.Add("sensor", object + "_voltage", "Zone " + number + " voltage", state,
                    NumberOrUnknown(field + "voltage"), Measurement("voltage", "V"));
    }
    for (int bit = 0; bit < TROUBLE_COUNT; ++bit) {
        builder.Add("binary_sensor", "trouble" + std::to_string(bit),
                    std::string(TroubleNames[static_cast<std::size_t>(bit)]), state,
                    OnWhen("value_json.troubles | bitwise_and(" + std::to_string(1 << bit) + ")"),
                    {{QStringLiteral("device_class"), QStringLiteral("problem")}});
    }
    builder.Add("sensor", "temperature", "Temperature", state,
                TextOrUnknown("value_json.temperature"), Measurement("temperature", "°C"));
    builder.Add("sensor", "supply_voltage", "Supply voltage", state,
                NumberOrUnknown("value_json.supply_voltage"), Measurement("voltage", "V"));
    builder.Add("sensor", "gsm_level", "GSM level", state,
                NumberOrUnknown("value_json.gsm_level", "%"), Measurement(nullptr, "%"));
    builder.Add("sensor", "modem_state", "Modem state", state,
                TextOrUnknown("value_json.modem_state"));
    builder.Add("sensor", "time_to_end", "Time to the end of the operation", state,
                TextOrUnknown("value_json.time_to_end"), Measurement("duration", "s"));
    QJsonObject events{{QStringLiteral("state_class"), QStringLiteral("measurement")}};
    builder.Add("sensor", "events_in_log", "Events in the log", state,
                TextOrUnknown("value_json.events_in_log"), events);
    builder.Add("sensor", "activity", "Activity", state, TextOrUnknown("value_json.activity"));
    for (const char* group : {"1", "2"}) {
        builder.Add("binary_sensor", std::string("group") + group + "_armed",
                    std::string("Group ") + group + " armed", state,
                    OnWhen("value_json.group" + std::string(group) + " == '" +
                           std::string(GroupArmedText) + "'"));
    }
    builder.Add("sensor", "balance", "Balance", state, TextOrUnknown("value_json.balance"));

    const std::string& link = Topics.Link();
    builder.Add("sensor", "link_crc_errors", "Checksum failures", link,
                "{{ value_json.crc_errors }}", Counter());
    builder.Add("sensor", "link_resyncs", "Resynchronisations", link, "{{ value_json.resyncs }}",
                Counter());
    builder.Add("sensor", "link_skipped", "Bytes skipped", link, "{{ value_json.skipped }}",
                Counter());
    builder.Add("sensor", "link_unconfirmed", "Unconfirmed frames", link,
                "{{ value_json.unconfirmed }}", Counter());
    builder.Add("sensor", "link_since_frame", "Since the last frame", link,
                "{{ value_json.since_frame_s if value_json.since_frame_s is not none "
                "else 'None' }}",
                Diagnostic(Measurement("duration", "s")));
    return builder.Take();
}

std::string THomeAssistantDiscovery::StatusTopic(const std::string& DiscoveryPrefix) {
    return DiscoveryPrefix + "/status";
}
