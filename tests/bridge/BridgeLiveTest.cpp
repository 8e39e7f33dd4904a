// The built bridge between real parts: the simulator playing a panel on a pseudo-terminal (or
// a TCP server of the test's serving a capture), a mosquitto broker of the test's own, and a
// subscriber through the same client library.

#include "Broker.h"
#include "Certificates.h"
#include "Crc8.h"
#include "LiveProgram.h"
#include "Subscriber.h"
#include "TempDir.h"
#include "TypicalPanel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Bridge = QStringLiteral(RXP4417_BRIDGE);
const QString Simulator = QStringLiteral(RXP4417_SIM);
const QString Decoder = QStringLiteral(RXP4417_DECODE);

// Zone 2 in alarm while an SMS goes out, then zone 3 in alarm instead, zone 6 bypassed, the
// mains lost and the supply down; no temperature reading throughout.
constexpr const char* AlarmScenario =
    R"({"clock": "2024-03-15T08:30:00", "clock_step_s": 1, "balance": "123,45р", "gsm_level": 64,)"
    R"( "temperature": null})"
    "\n"
    R"({"zone_alarm": [2], "sms": {"user": 2}, "repeat": 2})"
    "\n"
    R"({"zone_alarm": [3], "sms": null, "zone_bypass": [6], "troubles": [5],)"
    R"( "supply_voltage": 12.5, "repeat": 2})"
    "\n";

std::string Topic(const std::string& PanelId, const std::string& Level) {
    return "rxp4417/" + PanelId + "/" + Level;
}

std::vector<std::string> Lines(const QByteArray& Text) {
    std::vector<std::string> lines;
    for (const QByteArray& line : Text.split('\n')) {
        if (!line.isEmpty()) {
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

// What a program run to its end printed, once it has ended well.
QByteArray OutputOf(const QString& Program, const QStringList& Arguments) {
    const TLiveProgram::TEnd end = TLiveProgram::Run(Program, Arguments);
    EXPECT_EQ(end.Exit, 0) << end.Errors;
    return QByteArray::fromStdString(end.Output);
}

// The simulator's stream for Scenario, written to a file.
QString ScenarioStream(const TTempDir& Dir, const std::string& Scenario,
                       const QStringList& More = {}) {
    const QString stream = QString::fromStdString(Dir.File("stream.bin"));
    OutputOf(Simulator,
             QStringList{"--scenario", QString::fromStdString(Scenario), "--output", stream} +
                 More);
    return stream;
}

// The state object without its values: the decoder's line, byte for byte.
std::string StateTexts(const std::string& State) {
    const std::size_t values = State.rfind(",\"value\":{");
    return values == std::string::npos ? State : State.substr(0, values) + "}";
}

// A timeline line without its PC time.
std::string WithoutPcTime(const std::string& Line) {
    static const QRegularExpression pcTime(QStringLiteral("^\\{\"pc_time\":\"[^\"]*\","));
    return QString::fromStdString(Line).replace(pcTime, QStringLiteral("{")).toStdString();
}

QJsonObject ParseObject(const std::string& Json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(Json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << Json;
    EXPECT_TRUE(document.isObject()) << Json;
    return document.object();
}

// The item topics (below the panel's) with the texts of one state object, read from the
// decoder's JSON line, so that the bridge's naming is checked against the decoder's own output.
std::map<std::string, std::string> ItemTexts(const std::string& StateJson) {
    const QJsonObject state = ParseObject(StateJson);
    std::map<std::string, std::string> items;
    const QJsonArray zones = state[QStringLiteral("zones")].toArray();
    for (int zone = 0; zone < zones.size(); ++zone) {
        const QJsonObject texts = zones[zone].toObject();
        for (const char* part : {"state", "alarm", "bypass", "voltage"}) {
            items["zone/" + std::to_string(zone + 1) + "/" + part] =
                texts[QLatin1String(part)].toString().toStdString();
        }
    }
    const int troubles = state[QStringLiteral("troubles")].toInt();
    for (int bit = 0; bit < 10; ++bit) {
        std::string level = "trouble/";
        level += std::to_string(bit);
        items[level].assign(1, ((troubles >> bit) & 1) != 0 ? '1' : '0');
    }
    for (const char* key : {"temperature", "modem_state", "gsm_level", "supply_voltage",
                            "time_to_end", "events_in_log", "activity", "balance"}) {
        items[key] = state[QLatin1String(key)].toString().toStdString();
    }
    items["group/1"] = state[QStringLiteral("group1")].toString().toStdString();
    items["group/2"] = state[QStringLiteral("group2")].toString().toStdString();
    return items;
}

// The bridge publishes in order: once the line's loss is out, so is everything before it.
bool SawLineLost(const TSubscriber& Subscriber, const std::string& PanelId) {
    return Subscriber.WaitFor([&](const TSubscriber& S) {
        return S.Last(Topic(PanelId, "event")).value_or("").find(R"("event":"port lost")") !=
               std::string::npos;
    });
}

TBroker::TSettings Persistent() {
    TBroker::TSettings settings;
    settings.Persistence = true;
    return settings;
}

// Every (item, text) pair of the changes in a timeline.
std::set<std::pair<std::string, std::string>> ChangedTo(const std::vector<std::string>& Lines) {
    std::set<std::pair<std::string, std::string>> pairs;
    for (const std::string& line : Lines) {
        for (const QJsonValue& change : ParseObject(line)[QStringLiteral("changes")].toArray()) {
            pairs.insert({change[QStringLiteral("item")].toString().toStdString(),
                          change[QStringLiteral("new")].toString().toStdString()});
        }
    }
    return pairs;
}

// The pairs of Seen that no true frame has.
std::vector<std::pair<std::string, std::string>>
FalseStates(const std::set<std::pair<std::string, std::string>>& Seen,
            const std::set<std::pair<std::string, std::string>>& Truth) {
    std::vector<std::pair<std::string, std::string>> false_;
    for (const auto& pair : Seen) {
        if (Truth.count(pair) == 0) {
            false_.push_back(pair);
        }
    }
    return false_;
}

std::vector<std::string> ChangeLines(const std::vector<std::string>& Events) {
    std::vector<std::string> lines;
    for (const std::string& event : Events) {
        if (event.find(R"("changes":)") != std::string::npos) {
            lines.push_back(event);
        }
    }
    return lines;
}

// A TCP serial server of the test's: hands Bytes to the first program that connects, then
// closes the connection and listens no more.
class TTcpFeed {
public:
    explicit TTcpFeed(QByteArray Bytes) : FBytes(std::move(Bytes)) {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = FServer.nextPendingConnection();
            // Once only: the bridge, trying the line again, is refused from now on.
            FServer.close();
            peer->write(FBytes);
            QObject::connect(peer, &QTcpSocket::bytesWritten, [peer] {
                if (peer->bytesToWrite() == 0) {
                    peer->disconnectFromHost();
                }
            });
        });
    }

    // The whole of File.
    static QByteArray Of(const QString& File) {
        QFile file(File);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << File.toStdString();
        return file.readAll();
    }

    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(FServer.serverPort()); }

private:
    QByteArray FBytes;
    QTcpServer FServer;
};

class BridgeLive : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Broker.Start()) << Broker.Log().toStdString(); }

    QStringList BridgeOn(const QString& Port, const std::string& PanelId,
                         const QStringList& More = {}) const {
        return QStringList{"--port",     Port,         "--mqtt",
                           Broker.Url(), "--panel-id", QString::fromStdString(PanelId)} +
               More;
    }

    QStringList BridgeOn(const TTcpFeed& Feed, const std::string& PanelId) const {
        return {"--tcp",      Feed.Address(), "--mqtt",
                Broker.Url(), "--panel-id",   QString::fromStdString(PanelId)};
    }

    QString LinkPath() const { return QString::fromStdString(Dir.File("line")); }

    TTempDir Dir;
    TBroker Broker;
};

TEST_F(BridgeLive, RetainedItemsStateAndEventsAreWhatTheDecoderPrintsForTheScenario) {
    const std::string scenario = Dir.Write("alarm.jsonl", AlarmScenario);
    const QString stream = ScenarioStream(Dir, scenario);
    const std::vector<std::string> frames = Lines(OutputOf(Decoder, {stream}));
    ASSERT_EQ(frames.size(), 5u);
    const std::string& expected = frames.back();
    std::vector<std::string> timeline;
    for (const std::string& line : Lines(OutputOf(Decoder, {"--changes", stream}))) {
        timeline.push_back(WithoutPcTime(line));
    }
    ASSERT_EQ(timeline.size(), 3u) << "the state, then two changes";

    TSubscriber live(Broker.Port(), Topic("t1", "#"));
    ASSERT_TRUE(live.WaitSubscribed());
    TLiveProgram simulator(Simulator, {"--wait-reader", "--interval", "100", "--link", LinkPath(),
                                       "--scenario", QString::fromStdString(scenario)});
    ASSERT_FALSE(simulator.FirstLine().isEmpty());
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t1"));
    ASSERT_TRUE(live.WaitFor([&](const TSubscriber& S) {
        return StateTexts(S.Last(Topic("t1", "state")).value_or("")) == expected;
    })) << bridge.Errors().toStdString();
    EXPECT_EQ(simulator.Finish(), 0);
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("line lost")));

    // A newcomer is given the retained topics: the state and each item, an empty text none.
    TSubscriber newcomer(Broker.Port(), Topic("t1", "#"));
    ASSERT_TRUE(newcomer.WaitSubscribed());
    ASSERT_TRUE(newcomer.Sync());
    EXPECT_EQ(StateTexts(newcomer.Retained(Topic("t1", "state")).value_or("")), expected);
    const std::map<std::string, std::string> items = ItemTexts(expected);
    ASSERT_EQ(items.size(), 44u);
    EXPECT_EQ(items.at("zone/2/alarm"), "") << "the alarm was over at the end";
    EXPECT_EQ(items.at("temperature"), "");
    std::set<std::string> expectedTopics = {"bridge", "availability", "state", "link"};
    for (const auto& [level, text] : items) {
        SCOPED_TRACE(level);
        EXPECT_EQ(newcomer.Retained(Topic("t1", level)).value_or(""), text);
        if (!text.empty()) {
            expectedTopics.insert(level);
        }
    }
    std::set<std::string> retainedTopics;
    for (const TSubscriber::TMessage& message : newcomer.Messages()) {
        const std::string level = message.Topic.substr(Topic("t1", "").size());
        if (message.Retained && !message.Payload.empty() && !level.starts_with("value/")) {
            retainedTopics.insert(level);
        }
    }
    EXPECT_EQ(retainedTopics, expectedTopics) << "no stale topic stays behind";
    EXPECT_EQ(newcomer.Retained(Topic("t1", "availability")), "offline");
    EXPECT_EQ(newcomer.Retained(Topic("t1", "bridge")), "online") << "the panel is gone, not it";
    const QJsonObject link = ParseObject(newcomer.Retained(Topic("t1", "link")).value_or(""));
    EXPECT_EQ(link[QStringLiteral("crc_errors")].toInt(-1), 0);
    EXPECT_EQ(link[QStringLiteral("unconfirmed")].toInt(-1), 0);

    // The events: the timeline's lines, between the line's own events.
    std::vector<std::string> changes;
    for (const std::string& event : live.Payloads(Topic("t1", "event"))) {
        const QJsonObject line = ParseObject(event);
        EXPECT_TRUE(line.contains(QStringLiteral("pc_time"))) << event;
        if (line.contains(QStringLiteral("changes"))) {
            changes.push_back(WithoutPcTime(event));
        }
    }
    EXPECT_EQ(changes, timeline);
    const std::vector<std::string> events = live.Payloads(Topic("t1", "event"));
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.front().find(R"("event":"port opened","port":")"), std::string::npos);
    EXPECT_NE(events.back().find(R"("event":"port lost")"), std::string::npos);
}

std::vector<TSubscriber::TMessage> Configs(const TSubscriber& Subscriber) {
    std::vector<TSubscriber::TMessage> configs;
    for (const TSubscriber::TMessage& message : Subscriber.Messages()) {
        if (message.Topic.ends_with("/config")) {
            configs.push_back(message);
        }
    }
    return configs;
}

// Whether a payload of Topic has Key with Value as a JSON object's member.
bool SawMember(const TSubscriber& Subscriber, const std::string& Topic, const char* Key,
               const QString& Value) {
    for (const std::string& payload : Subscriber.Payloads(Topic)) {
        if (ParseObject(payload)[QLatin1String(Key)].toString() == Value) {
            return true;
        }
    }
    return false;
}

// Named zones and groups in a configuration file, and the alarm as the scenario plays it: zone
// 2 in alarm while both groups are armed, then zone 3.
TEST_F(BridgeLive, DiscoveryNamesTheTopicsThatCarryEachEntityWithTheNamesAndAlarmStateGiven) {
    constexpr std::size_t Entities = 54;
    const std::string config = Dir.Write("bridge-t2.conf", "name = Hall panel\n"
                                                           "zone-name-2 = Front door\n"
                                                           "group-name-1 = Ground floor\n");
    const std::string scenario = Dir.Write("alarm.jsonl", AlarmScenario);
    TSubscriber home(Broker.Port(), "homeassistant/#");
    TSubscriber panel(Broker.Port(), Topic("t2", "#"));
    ASSERT_TRUE(home.WaitSubscribed());
    ASSERT_TRUE(panel.WaitSubscribed());
    TLiveProgram simulator(Simulator, {"--wait-reader", "--interval", "100", "--link", LinkPath(),
                                       "--scenario", QString::fromStdString(scenario)});
    ASSERT_FALSE(simulator.FirstLine().isEmpty());
    TLiveProgram bridge(Bridge,
                        BridgeOn(LinkPath(), "t2", {"--config", QString::fromStdString(config)}));
    ASSERT_TRUE(home.WaitFor([&](const TSubscriber& S) { return Configs(S).size() >= Entities; }))
        << bridge.Errors().toStdString();
    EXPECT_EQ(simulator.Finish(), 0);
    ASSERT_TRUE(SawLineLost(panel, "t2")) << bridge.Errors().toStdString();

    // The alarm: each armed group triggered by zone 2's alarm, in the values, on the value
    // topics and as happenings, with the names given.
    EXPECT_EQ(panel.Payloads(Topic("t2", "value/group/1/alarm_state")),
              (std::vector<std::string>{"armed", "triggered"}));
    EXPECT_EQ(panel.Payloads(Topic("t2", "value/alarm")),
              (std::vector<std::string>{"false", "true"}));
    const auto values = [](const TSubscriber& S) {
        return ParseObject(S.Last(Topic("t2", "state")).value_or("{}"))[QStringLiteral("value")]
            .toObject();
    };
    // The state of the burst goes out at its end.
    ASSERT_TRUE(panel.WaitFor([&](const TSubscriber& S) {
        return values(S)[QStringLiteral("zones")][2][QStringLiteral("alarm")].toBool();
    }));
    EXPECT_EQ(values(panel)[QStringLiteral("zones")][1][QStringLiteral("name")].toString(),
              QStringLiteral("Front door"));
    EXPECT_EQ(values(panel)[QStringLiteral("groups")][0][QStringLiteral("alarm_state")].toString(),
              QStringLiteral("triggered"));
    EXPECT_TRUE(SawMember(panel, Topic("t2", "timeline"), "event_type",
                          QStringLiteral("zone_3_alarm_started")));
    EXPECT_TRUE(SawMember(panel, Topic("t2", "timeline"), "name", QStringLiteral("Front door")))
        << "zone 2's alarm ends";

    // What a newcomer is given: every configuration, retained, and a retained message on every
    // topic one reads its state or availability from.
    TSubscriber newcomer(Broker.Port(), "#");
    ASSERT_TRUE(newcomer.WaitSubscribed());
    ASSERT_TRUE(newcomer.Sync());
    const std::vector<TSubscriber::TMessage> configs = Configs(newcomer);
    ASSERT_EQ(configs.size(), Entities);
    std::set<std::string> uniqueIds;
    std::map<std::string, std::string> names;
    for (const TSubscriber::TMessage& message : configs) {
        SCOPED_TRACE(message.Topic);
        EXPECT_TRUE(message.Retained);
        const QJsonObject entity = ParseObject(message.Payload);
        uniqueIds.insert(entity[QStringLiteral("unique_id")].toString().toStdString());
        names[entity[QStringLiteral("unique_id")].toString().toStdString()] =
            entity[QStringLiteral("name")].toString().toStdString();
        EXPECT_EQ(entity[QStringLiteral("device")][QStringLiteral("name")].toString(),
                  QStringLiteral("Hall panel"));
        std::vector<std::string> read = {
            entity[QStringLiteral("state_topic")].toString().toStdString()};
        for (const QJsonValue& availability : entity[QStringLiteral("availability")].toArray()) {
            read.push_back(availability[QStringLiteral("topic")].toString().toStdString());
        }
        for (const std::string& topic : read) {
            if (topic != Topic("t2", "timeline")) {
                EXPECT_TRUE(newcomer.Retained(topic).has_value()) << topic;
            }
        }
    }
    EXPECT_EQ(uniqueIds.size(), Entities);
    EXPECT_EQ(names["rxp4417_t2_zone2_alarm"], "Front door alarm");
    EXPECT_EQ(names["rxp4417_t2_group1_alarm_state"], "Ground floor alarm state");
    EXPECT_EQ(names["rxp4417_t2_zone3_alarm"], "Zone 3 alarm");

    // Home Assistant, started again, announces itself: the configurations come again.
    home.Publish("homeassistant/status", "online");
    EXPECT_TRUE(
        home.WaitFor([&](const TSubscriber& S) { return Configs(S).size() >= 2 * Entities; }));
}

// What a subscriber is left with when the bridge ends: the bridge offline, by the last will
// when killed, by its own word when stopped; the panel offline by its word when stopped, and
// as it last was when killed (Home Assistant's entities follow both).
struct TEndCase {
    const char* Name;
    int Signal;
    int Exit; // -1: killed
    const char* Panel;
};

class BridgeEnd : public BridgeLive, public testing::WithParamInterface<TEndCase> {};

TEST_P(BridgeEnd, LeavesThePanelOffline) {
    TSubscriber availability(Broker.Port(), Topic("t3", "#"));
    ASSERT_TRUE(availability.WaitSubscribed());
    TLiveProgram simulator(Simulator, {"--interval", "100", "--link", LinkPath()});
    ASSERT_FALSE(simulator.FirstLine().isEmpty());
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t3"));
    ASSERT_TRUE(availability.WaitFor([](const TSubscriber& S) {
        return S.Last(Topic("t3", "availability")) == "online";
    })) << bridge.Errors().toStdString();
    ASSERT_EQ(availability.Last(Topic("t3", "bridge")), "online");
    bridge.Signal(GetParam().Signal);
    EXPECT_EQ(bridge.Finish(), GetParam().Exit);
    EXPECT_TRUE(availability.WaitFor(
        [](const TSubscriber& S) { return S.Last(Topic("t3", "bridge")) == "offline"; }));
    ASSERT_TRUE(availability.Sync());
    EXPECT_EQ(availability.Last(Topic("t3", "availability")), GetParam().Panel);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, BridgeEnd,
    testing::Values(TEndCase{"killed_the_will_says_offline", SIGKILL, -1, "online"},
                    TEndCase{"stopped_it_says_offline_itself", SIGTERM, 0, "offline"}),
    [](const testing::TestParamInfo<TEndCase>& Info) { return std::string(Info.param.Name); });

TEST_F(BridgeLive, AfterTheBrokerRestartsTheRetainedStateIsBack) {
    TLiveProgram simulator(Simulator, {"--interval", "100", "--link", LinkPath()});
    ASSERT_FALSE(simulator.FirstLine().isEmpty());
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t4"));
    {
        TSubscriber before(Broker.Port(), Topic("t4", "state"));
        ASSERT_TRUE(before.WaitFor([](const TSubscriber& S) {
            return S.Last(Topic("t4", "state")).has_value();
        })) << bridge.Errors().toStdString();
    }
    // The test broker keeps nothing across the restart: what comes back, the bridge published
    // again.
    Broker.Stop();
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("lost the broker")));
    ASSERT_TRUE(Broker.Start()) << Broker.Log().toStdString();
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("connected to the broker"), 2));

    const std::vector<const char*> levels = {
        "state", "availability", "link", "zone/1/state", "trouble/9", "supply_voltage", "group/2"};
    {
        TSubscriber after(Broker.Port(), Topic("t4", "#"));
        ASSERT_TRUE(after.WaitFor([&](const TSubscriber& S) {
            return std::all_of(levels.begin(), levels.end(), [&](const char* Level) {
                return S.Retained(Topic("t4", Level)).has_value();
            });
        })) << bridge.Errors().toStdString();
        EXPECT_EQ(after.Retained(Topic("t4", "availability")), "online");
    }
    // Kept by the broker for whoever comes later.
    TSubscriber newcomer(Broker.Port(), Topic("t4", "#"));
    ASSERT_TRUE(newcomer.WaitSubscribed());
    ASSERT_TRUE(newcomer.Sync());
    for (const char* level : levels) {
        bool retained = false;
        for (const TSubscriber::TMessage& message : newcomer.Messages()) {
            retained = retained || (message.Topic == Topic("t4", level) && message.Retained);
        }
        EXPECT_TRUE(retained) << level;
    }
}

TEST_F(BridgeLive, EventsWhileTheBrokerIsAwayArriveAfterwardsInOrder) {
    const std::vector<std::string> timeline = [&] {
        std::vector<std::string> lines;
        const QString stream = QString::fromStdString(Dir.File("demo.bin"));
        OutputOf(Simulator, {"--seed", "5", "--count", "60", "--output", stream});
        for (const std::string& line : Lines(OutputOf(Decoder, {"--changes", stream}))) {
            lines.push_back(WithoutPcTime(line));
        }
        return lines;
    }();
    ASSERT_GT(timeline.size(), 40u);

    // Its session kept by the broker, the subscriber gets what came while it was away too.
    TBroker broker(Persistent());
    ASSERT_TRUE(broker.Start()) << broker.Log().toStdString();
    TSubscriber events(broker.Port(), {Topic("t6", "event"), "rxp4417-test-events"});
    ASSERT_TRUE(events.WaitSubscribed());
    // At least once: a message the broker took just before it stopped, but did not
    // acknowledge, comes again.
    const auto changes = [](const TSubscriber& S) {
        std::vector<std::string> lines = ChangeLines(S.Payloads(Topic("t6", "event")));
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        for (std::string& line : lines) {
            line = WithoutPcTime(line);
        }
        return lines;
    };

    TLiveProgram simulator(Simulator, {"--wait-reader", "--seed", "5", "--count", "60",
                                       "--interval", "100", "--link", LinkPath()});
    ASSERT_FALSE(simulator.FirstLine().isEmpty());
    TLiveProgram bridge(
        Bridge, {"--port", LinkPath(), "--mqtt", broker.Url(), "--panel-id", "t6", "--verbose"});
    ASSERT_TRUE(events.WaitFor([&](const TSubscriber& S) { return changes(S).size() >= 10; }))
        << bridge.Errors().toStdString();
    broker.Stop();
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("lost the broker")));
    // Two attempts in vain: the frames of a second or more wait in the bridge.
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("cannot connect to the broker"), 2));
    ASSERT_TRUE(broker.Start()) << broker.Log().toStdString();
    EXPECT_EQ(simulator.Finish(), 0);
    ASSERT_TRUE(events.WaitFor([&](const TSubscriber& S) {
        return changes(S).size() >= timeline.size();
    })) << bridge.Errors().toStdString();
    EXPECT_EQ(changes(events), timeline);
    EXPECT_TRUE(bridge.Errors().contains(QStringLiteral("events kept while the broker was away")));
}

TEST_F(BridgeLive, ABurstOfChangesIsOneStateAtItsEndWhileEveryItemGoesOutAtOnce) {
    const QString stream = QString::fromStdString(Dir.File("demo.bin"));
    OutputOf(Simulator, {"--seed", "3", "--count", "200", "--output", stream});
    const std::vector<std::string> frames = Lines(OutputOf(Decoder, {stream}));
    ASSERT_EQ(frames.size(), 200u);

    TSubscriber panel(Broker.Port(), Topic("t11", "#"));
    ASSERT_TRUE(panel.WaitSubscribed());
    // Two hundred frames in a few milliseconds.
    TTcpFeed feed(TTcpFeed::Of(stream));
    TLiveProgram bridge(Bridge, BridgeOn(feed, "t11"));
    ASSERT_TRUE(SawLineLost(panel, "t11")) << bridge.Errors().toStdString();
    ASSERT_TRUE(panel.WaitFor([&](const TSubscriber& S) {
        return StateTexts(S.Last(Topic("t11", "state")).value_or("")) == frames.back();
    })) << "the burst's end";
    const std::vector<std::string> states = panel.Payloads(Topic("t11", "state"));
    EXPECT_LE(states.size(), 3u) << "the first change at once, the rest of the burst at its end";
    EXPECT_GT(panel.Payloads(Topic("t11", "zone/1/voltage")).size(), 50u)
        << "each item's changes go out as they come";
}

TEST_F(BridgeLive, AtMostAThousandEventsWaitForTheBrokerAndTheRestAreCounted) {
    const QString stream = QString::fromStdString(Dir.File("demo.bin"));
    OutputOf(Simulator, {"--seed", "7", "--count", "1500", "--output", stream});
    std::vector<std::string> expected = {R"({"event":"port opened","port":"127.0.0.1:PORT"})"};
    for (const std::string& line : Lines(OutputOf(Decoder, {"--changes", stream}))) {
        expected.push_back(WithoutPcTime(line));
    }
    expected.push_back(R"({"event":"port lost","port":"127.0.0.1:PORT"})");
    ASSERT_GT(expected.size(), 1400u);

    TBroker broker(Persistent());
    ASSERT_TRUE(broker.Start()) << broker.Log().toStdString();
    auto events = std::make_unique<TSubscriber>(
        broker.Port(), TSubscriber::TSettings{Topic("t7", "event"), "rxp4417-test-queue"});
    ASSERT_TRUE(events->WaitSubscribed());
    events.reset();
    broker.Stop();

    // The whole capture at once over TCP while the broker is away.
    TTcpFeed feed(TTcpFeed::Of(stream));
    for (std::string& line : expected) {
        line = QString::fromStdString(line)
                   .replace(QStringLiteral("127.0.0.1:PORT"), feed.Address())
                   .toStdString();
    }
    TLiveProgram bridge(Bridge,
                        {"--tcp", feed.Address(), "--mqtt", broker.Url(), "--panel-id", "t7"});
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("line lost"))) << bridge.Errors().toStdString();
    ASSERT_TRUE(broker.Start()) << broker.Log().toStdString();
    events = std::make_unique<TSubscriber>(
        broker.Port(), TSubscriber::TSettings{Topic("t7", "event"), "rxp4417-test-queue"});
    const auto dropped = [](const TSubscriber& S) {
        for (const std::string& event : S.Payloads(Topic("t7", "event"))) {
            if (event.find(R"("event":"events dropped")") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(events->WaitFor(dropped)) << bridge.Errors().toStdString();

    std::vector<std::string> kept;
    for (const std::string& event : events->Payloads(Topic("t7", "event"))) {
        kept.push_back(WithoutPcTime(event));
    }
    ASSERT_FALSE(kept.empty());
    const std::string report = kept.back();
    kept.pop_back();
    EXPECT_EQ(report, R"({"event":"events dropped","count":)" +
                          std::to_string(expected.size() - 1000) + "}");
    EXPECT_EQ(kept, std::vector<std::string>(expected.end() - 1000, expected.end()))
        << "the last thousand, in order";
    EXPECT_TRUE(bridge.Errors().contains(QStringLiteral("older events were dropped")));
}

TEST_F(BridgeLive, APortClosedAndMadeAgainUnderTheSameNameBringsThePanelBack) {
    TSubscriber panel(Broker.Port(), Topic("t5", "#"));
    ASSERT_TRUE(panel.WaitSubscribed());
    auto first = std::make_unique<TLiveProgram>(
        Simulator, QStringList{"--interval", "100", "--link", LinkPath()});
    ASSERT_FALSE(first->FirstLine().isEmpty());
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t5"));
    ASSERT_TRUE(panel.WaitFor([](const TSubscriber& S) {
        return S.Last(Topic("t5", "availability")) == "online";
    })) << bridge.Errors().toStdString();

    // The adapter unplugged: its terminal and the link to it go.
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Finish(), 0);
    first.reset();
    ASSERT_TRUE(panel.WaitFor(
        [](const TSubscriber& S) { return S.Last(Topic("t5", "availability")) == "offline"; }));
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("line lost")));

    // Plugged in again: a new terminal under the same name, with zone 4 in alarm.
    const std::string scenario = Dir.Write("zone4.jsonl", R"({"zone_alarm": [4], "repeat": 1000})"
                                                          "\n");
    TLiveProgram second(Simulator, {"--interval", "100", "--link", LinkPath(), "--scenario",
                                    QString::fromStdString(scenario)});
    ASSERT_FALSE(second.FirstLine().isEmpty());
    ASSERT_TRUE(panel.WaitFor([](const TSubscriber& S) {
        return S.Last(Topic("t5", "availability")) == "online" &&
               S.Last(Topic("t5", "zone/4/alarm")) == "Тревога" &&
               S.Last(Topic("t5", "state")).value_or("").find(R"("alarm":"Тревога")") !=
                   std::string::npos;
    })) << bridge.Errors().toStdString();
    const std::vector<std::string> availability = panel.Payloads(Topic("t5", "availability"));
    ASSERT_GE(availability.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(availability.end() - 3, availability.end()),
              (std::vector<std::string>{"online", "offline", "online"}));
    EXPECT_EQ(bridge.Errors().count(QStringLiteral("line open")), 2);
}

// Home Assistant records a happening of an entity that is unavailable as "unavailable": every
// happening, the line's return and the alarm its first frame starts included, goes out while
// every availability topic the timeline entity follows reads online.
TEST_F(BridgeLive, EveryHappeningGoesOutWhileTheTimelineEntityIsAvailable) {
    TSubscriber all(Broker.Port(), "#");
    ASSERT_TRUE(all.WaitSubscribed());
    auto first = std::make_unique<TLiveProgram>(
        Simulator, QStringList{"--interval", "100", "--link", LinkPath()});
    ASSERT_FALSE(first->FirstLine().isEmpty());
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t20"));
    ASSERT_TRUE(all.WaitFor([](const TSubscriber& S) {
        return S.Last(Topic("t20", "availability")) == "online";
    })) << bridge.Errors().toStdString();
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Finish(), 0);
    first.reset();
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("line lost")));
    const std::string scenario =
        Dir.Write("zone4-t20.jsonl", R"({"zone_alarm": [4], "repeat": 1000})"
                                     "\n");
    TLiveProgram second(Simulator, {"--interval", "100", "--link", LinkPath(), "--scenario",
                                    QString::fromStdString(scenario)});
    ASSERT_FALSE(second.FirstLine().isEmpty());
    ASSERT_TRUE(all.WaitFor([](const TSubscriber& S) {
        return SawMember(S, Topic("t20", "timeline"), "event_type",
                         QStringLiteral("zone_4_alarm_started"));
    })) << bridge.Errors().toStdString();

    const std::string configTopic = "homeassistant/event/rxp4417_t20/timeline/config";
    const std::optional<std::string> config = all.Retained(configTopic);
    ASSERT_TRUE(config.has_value());
    std::vector<std::string> availability;
    for (const QJsonValue& entry : ParseObject(*config)[QStringLiteral("availability")].toArray()) {
        availability.push_back(entry[QStringLiteral("topic")].toString().toStdString());
    }
    ASSERT_FALSE(availability.empty());
    std::map<std::string, std::string> reads;
    std::set<std::string> types;
    for (const TSubscriber::TMessage& message : all.Messages()) {
        if (std::find(availability.begin(), availability.end(), message.Topic) !=
            availability.end()) {
            reads[message.Topic] = message.Payload;
        }
        if (message.Topic != Topic("t20", "timeline")) {
            continue;
        }
        SCOPED_TRACE(message.Payload);
        types.insert(
            ParseObject(message.Payload)[QStringLiteral("event_type")].toString().toStdString());
        for (const std::string& topic : availability) {
            EXPECT_EQ(reads[topic], "online") << topic;
        }
    }
    for (const char* type : {"port_opened", "port_lost", "zone_4_alarm_started", "alarm_started"}) {
        EXPECT_TRUE(types.count(type)) << type;
    }
}

// The delays between tries, as --verbose reports them: growing while the line or the broker
// stays away, from the first delay again once it has been back, however long it was away
// before.
std::vector<int> DelaysAfter(const QString& Errors, const QString& Said, const QString& Since) {
    std::vector<int> delays;
    const QRegularExpression delay(Said + QStringLiteral(" again in (\\d+) ms"));
    auto match = delay.globalMatch(Errors, Errors.lastIndexOf(Since));
    while (match.hasNext()) {
        delays.push_back(match.next().captured(1).toInt());
    }
    return delays;
}

TEST_F(BridgeLive, TheLineIsTriedAgainSoonerOnceItHasBeenBack) {
    auto first = std::make_unique<TLiveProgram>(
        Simulator, QStringList{"--interval", "100", "--link", LinkPath()});
    ASSERT_FALSE(first->FirstLine().isEmpty());
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t14", {"--verbose"}));
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("line open")));
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Finish(), 0);
    first.reset();
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("opening the line again in 1000 ms")))
        << bridge.Errors().toStdString();
    EXPECT_EQ(DelaysAfter(bridge.Errors(), QStringLiteral("opening the line"),
                          QStringLiteral("line lost")),
              (std::vector<int>{250, 500, 1000}));

    auto second = std::make_unique<TLiveProgram>(
        Simulator, QStringList{"--interval", "100", "--link", LinkPath()});
    ASSERT_FALSE(second->FirstLine().isEmpty());
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("line open"), 2))
        << bridge.Errors().toStdString();
    second->Signal(SIGTERM);
    EXPECT_EQ(second->Finish(), 0);
    second.reset();
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("line lost"), 2));
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("opening the line again in 500 ms"), 2))
        << bridge.Errors().toStdString();
    EXPECT_EQ(DelaysAfter(bridge.Errors(), QStringLiteral("opening the line"),
                          QStringLiteral("line lost")),
              (std::vector<int>{250, 500}));
}

TEST_F(BridgeLive, TheBrokerIsTriedAgainSoonerOnceItHasBeenBack) {
    TLiveProgram simulator(Simulator, {"--interval", "100", "--link", LinkPath()});
    ASSERT_FALSE(simulator.FirstLine().isEmpty());
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t15", {"--verbose"}));
    ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("connected to the broker")));
    const auto delays = [&] {
        return DelaysAfter(bridge.Errors(), QStringLiteral("broker"),
                           QStringLiteral("lost the broker"));
    };
    for (int away = 1; away <= 2; ++away) {
        SCOPED_TRACE(away);
        Broker.Stop();
        ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("lost the broker"), away));
        // Two tries: after 0.5 s, then 1 s, each up to a fifth longer or shorter at random.
        ASSERT_TRUE(QTest::qWaitFor([&] { return delays().size() >= 2; }, 10000))
            << bridge.Errors().toStdString();
        const std::vector<int> tries = delays();
        EXPECT_GE(tries[0], 400);
        EXPECT_LE(tries[0], 600);
        EXPECT_GE(tries[1], 800) << "the delay grows while the broker is away";
        ASSERT_TRUE(Broker.Start()) << Broker.Log().toStdString();
        ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("connected to the broker"), away + 1))
            << bridge.Errors().toStdString();
    }
}

// A listening socket whose queue of one connection is full: the system drops every further
// connection request unanswered, as a server that is off the network does.
class TUnansweringServer {
public:
    TUnansweringServer() {
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* name = reinterpret_cast<sockaddr*>(&address);
        if (FListener < 0 || ::bind(FListener, name, length) != 0 || ::listen(FListener, 0) != 0 ||
            ::getsockname(FListener, name, &length) != 0) {
            return;
        }
        FFiller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FFiller >= 0 && ::connect(FFiller, name, length) == 0) {
            FPort = ntohs(address.sin_port);
        }
    }
    ~TUnansweringServer() {
        for (const int socket : {FFiller, FListener}) {
            if (socket >= 0) {
                ::close(socket);
            }
        }
    }
    TUnansweringServer(const TUnansweringServer&) = delete;
    TUnansweringServer& operator=(const TUnansweringServer&) = delete;

    int Port() const { return FPort; }

private:
    int FListener = -1;
    int FFiller = -1;
    int FPort = 0;
};

TEST_F(BridgeLive, AServerThatDoesNotAnswerHoldsUpNeitherTheBrokerNorTheStop) {
    const TUnansweringServer server;
    ASSERT_NE(server.Port(), 0) << std::strerror(errno);
    const std::string availability = Topic("t12", "availability");
    TSubscriber subscriber(Broker.Port(), availability);
    ASSERT_TRUE(subscriber.WaitSubscribed());
    TLiveProgram bridge(Bridge, {"--tcp", QStringLiteral("127.0.0.1:%1").arg(server.Port()),
                                 "--mqtt", Broker.Url(), "--panel-id", "t12"});
    ASSERT_TRUE(subscriber.WaitFor([&](const TSubscriber& S) {
        return S.Last(availability) == std::optional<std::string>("offline");
    })) << bridge.Errors().toStdString();
    bridge.Signal(SIGTERM);
    EXPECT_EQ(bridge.Finish(), 0);
    // The broker is connected to while the line's first attempt still waits for an answer,
    // and the stop does not wait for that attempt to fail.
    const QString errors = bridge.Errors();
    const qsizetype connected = errors.indexOf(QStringLiteral("connected to the broker"));
    const qsizetype failed = errors.indexOf(QStringLiteral("cannot connect to 127.0.0.1"));
    ASSERT_GE(connected, 0) << errors.toStdString();
    EXPECT_TRUE(failed < 0 || connected < failed) << errors.toStdString();
}

TEST_F(BridgeLive, AQuietLineMakesThePanelOfflineUntilFramesResume) {
    const std::string scenario = Dir.Write(
        "pause.jsonl", R"({"clock": "2024-03-15T08:30:00", "clock_step_s": 1, "repeat": 3})"
                       "\n"
                       R"({"delay_ms": 2500, "zone_alarm": [2]})"
                       "\n"
                       R"({"zone_alarm": [2], "repeat": 2})"
                       "\n");
    TSubscriber panel(Broker.Port(), Topic("t12", "#"));
    ASSERT_TRUE(panel.WaitSubscribed());
    TLiveProgram simulator(Simulator, {"--wait-reader", "--interval", "100", "--link", LinkPath(),
                                       "--scenario", QString::fromStdString(scenario)});
    ASSERT_FALSE(simulator.FirstLine().isEmpty());
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t12", {"--silence", "1"}));
    ASSERT_TRUE(panel.WaitFor([](const TSubscriber& S) {
        return S.Last(Topic("t12", "zone/2/alarm")) == "Тревога";
    })) << bridge.Errors().toStdString();
    EXPECT_EQ(simulator.Finish(), 0);

    // Online with the first frames, offline in the pause, online again; before that offline
    // until the first frame, after it offline as the simulator ends.
    std::vector<std::string> availability = panel.Payloads(Topic("t12", "availability"));
    const auto online = std::find(availability.begin(), availability.end(), "online");
    ASSERT_NE(online, availability.end());
    availability.erase(availability.begin(), online);
    ASSERT_GE(availability.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(availability.begin(), availability.begin() + 3),
              (std::vector<std::string>{"online", "offline", "online"}));
    std::vector<std::string> events;
    for (const std::string& event : panel.Payloads(Topic("t12", "event"))) {
        if (event.find(R"("changes":)") == std::string::npos) {
            events.push_back(WithoutPcTime(event));
        }
    }
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1], R"({"event":"no frame","seconds":1})");
    EXPECT_TRUE(events[2].starts_with(R"({"event":"frames resumed","after_s":)")) << events[2];
    EXPECT_TRUE(bridge.Errors().contains(QStringLiteral("the panel is offline")));

    // The panel silent, the bridge running: its own availability stays, and the line's health
    // says at once how long the line has been silent.
    const std::vector<TSubscriber::TMessage> messages = panel.Messages();
    const auto nextAvailability = [&](auto From, const char* Payload) {
        return std::find_if(From, messages.end(), [Payload](const auto& M) {
            return M.Topic == Topic("t12", "availability") && M.Payload == Payload;
        });
    };
    const auto offline = nextAvailability(nextAvailability(messages.begin(), "online"), "offline");
    const auto resumed = nextAvailability(offline, "online");
    const auto link = std::find_if(offline, resumed,
                                   [](const auto& M) { return M.Topic == Topic("t12", "link"); });
    ASSERT_NE(link, resumed) << "the line's health while the panel is silent";
    EXPECT_GE(ParseObject(link->Payload)[QStringLiteral("since_frame_s")].toDouble(), 1.0)
        << link->Payload;
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const auto& M) {
                                return M.Topic == Topic("t12", "bridge") && M.Payload != "online";
                            }),
              0);
}

// A line with noise before every frame: the link's counts go out as they change, within a
// second, while the panel stays online, not only on the 10 s tick.
TEST_F(BridgeLive, TheLinesHealthIsPublishedWhenItsCountsChangeAtMostOnceASecond) {
    TSubscriber panel(Broker.Port(), Topic("t13", "#"));
    ASSERT_TRUE(panel.WaitSubscribed());
    TLiveProgram simulator(Simulator,
                           {"--wait-reader", "--seed", "13", "--count", "30", "--interval", "100",
                            "--garbage", "1", "--link", LinkPath()});
    ASSERT_FALSE(simulator.FirstLine().isEmpty());
    QElapsedTimer running;
    running.start();
    TLiveProgram bridge(Bridge, BridgeOn(LinkPath(), "t13"));
    ASSERT_TRUE(SawLineLost(panel, "t13")) << bridge.Errors().toStdString();
    const qint64 seconds = running.elapsed() / 1000 + 1;
    EXPECT_EQ(simulator.Finish(), 0);

    // The link messages while the panel was online, before the line's loss reported its own.
    std::vector<QJsonObject> links;
    bool online = false;
    for (const TSubscriber::TMessage& message : panel.Messages()) {
        if (message.Topic == Topic("t13", "availability")) {
            online = message.Payload == "online";
        } else if (online && message.Topic == Topic("t13", "link")) {
            links.push_back(ParseObject(message.Payload));
        }
    }
    ASSERT_GE(links.size(), 2u) << "the counts moved while online";
    EXPECT_GT(links.back()[QStringLiteral("crc_errors")].toInt() +
                  links.back()[QStringLiteral("resyncs")].toInt(),
              links.front()[QStringLiteral("crc_errors")].toInt() +
                  links.front()[QStringLiteral("resyncs")].toInt());
    EXPECT_LE(static_cast<qint64>(panel.Payloads(Topic("t13", "link")).size()), seconds + 3)
        << "at most once a second, though the counts moved with every frame";
}

// A false frame as line noise makes one: a noise byte that is the sync value starts it, more
// noise follows (its first byte chosen so that the checksum holds, the 1 in 256 that gets
// through), and the first bytes of the real frame Real complete it. The rest of Real comes
// after it on the line.
QByteArray FalseFrameOver(const std::array<std::uint8_t, 80>& Real, int NoiseBytes) {
    std::array<std::uint8_t, 80> fake{};
    fake[0] = 0x49;
    for (int i = 2; i <= NoiseBytes; ++i) {
        fake[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x90 + i);
    }
    std::copy(Real.begin(), Real.end() - NoiseBytes - 1, fake.begin() + NoiseBytes + 1);
    for (int value = 0; value < 256; ++value) {
        fake[1] = static_cast<std::uint8_t>(value);
        if (Crc8(fake.data(), 79) == fake[79]) {
            break;
        }
    }
    EXPECT_EQ(Crc8(fake.data(), 79), fake[79]);
    return QByteArray(reinterpret_cast<const char*>(fake.data()), 80) +
           QByteArray(reinterpret_cast<const char*>(Real.data()) + 80 - NoiseBytes - 1,
                      NoiseBytes + 1);
}

TEST_F(BridgeLive, AFalseFrameAfterNoiseNeverReachesTheBroker) {
    QByteArray stream;
    QByteArray truth; // the same line without the false frames
    const auto frame = [](TStatusFields Fields, int Second) {
        Fields.Seconds = static_cast<std::uint8_t>(Second);
        return Fields.ToFrame();
    };
    const auto send = [&](const std::array<std::uint8_t, 80>& Bytes, bool AfterNoise) {
        if (AfterNoise) {
            stream.append("\x00\x13\x27", 3); // no sync byte among them
        }
        stream.append(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
        truth.append(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    };
    const TStatusFields rest = TypicalPanel();
    TStatusFields alarm = rest;
    alarm.ZoneAlarmMask = 1 << 4;
    TStatusFields alarmBypass = alarm;
    alarmBypass.ZoneEnabledMask = 0x3E;
    send(frame(rest, 0), false);
    send(frame(rest, 1), false);
    // Straight after a frame, nothing discarded before it: its clock gives it away.
    stream.append(FalseFrameOver(frame(rest, 2), 3));
    send(frame(rest, 3), false);
    send(frame(rest, 4), false);
    // After noise.
    stream.append("\x00\x13", 2);
    stream.append(FalseFrameOver(frame(alarm, 5), 9));
    send(frame(alarm, 6), false);
    send(frame(alarm, 7), false);
    // Noise before every frame: the next frame, held too, confirms by agreeing.
    send(frame(alarmBypass, 8), true);
    send(frame(alarmBypass, 9), true); // followed by nothing
    const auto timeline = [&](const QByteArray& Bytes, const char* Name) {
        const QString file = QString::fromStdString(Dir.Write(
            Name, std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size()))));
        return Lines(OutputOf(Decoder, {"--changes", file}));
    };
    const std::set<std::pair<std::string, std::string>> truePairs =
        ChangedTo(timeline(truth, "truth.bin"));
    ASSERT_FALSE(FalseStates(ChangedTo(timeline(stream, "noisy.bin")), truePairs).empty())
        << "the decoder, which keeps the window's rules, shows the false frames";

    TSubscriber panel(Broker.Port(), Topic("t8", "#"));
    ASSERT_TRUE(panel.WaitSubscribed());
    TTcpFeed feed(stream);
    TLiveProgram bridge(Bridge, BridgeOn(feed, "t8"));
    ASSERT_TRUE(SawLineLost(panel, "t8")) << bridge.Errors().toStdString();
    // The state of a burst goes out at its end.
    ASSERT_TRUE(panel.WaitFor([](const TSubscriber& S) {
        return S.Last(Topic("t8", "state")).value_or("").find(R"("time":"12:00:08 01/01/2024")") !=
               std::string::npos;
    })) << "the held frame that the next one confirmed is published";
    ASSERT_TRUE(panel.WaitFor([](const TSubscriber& S) {
        return S.Last(Topic("t8", "link")).value_or("").find(R"("unconfirmed":3)") !=
               std::string::npos;
    })) << panel.Last(Topic("t8", "link")).value_or("no link");

    EXPECT_EQ(FalseStates(ChangedTo(ChangeLines(panel.Payloads(Topic("t8", "event")))), truePairs),
              (std::vector<std::pair<std::string, std::string>>{}));
    for (const std::string& payload : panel.Payloads(Topic("t8", "modem_state"))) {
        EXPECT_EQ(payload, "Рабочий режим");
    }
    EXPECT_EQ(panel.Last(Topic("t8", "zone/5/alarm")), "Тревога");
    EXPECT_EQ(panel.Last(Topic("t8", "zone/1/bypass")), "Обход");
}

// The simulator's noise: bursts of noise bytes, one in eight a sync byte, before every frame.
// The decoder shows the false frames that pass their checksum; the bridge publishes none.
TEST_F(BridgeLive, UnderTheSimulatorsNoiseNoFalseStateIsPublished) {
    const QString clean = QString::fromStdString(Dir.File("clean.bin"));
    const QString noisy = QString::fromStdString(Dir.File("noisy.bin"));
    const QStringList run = {"--seed", "4417", "--count", "5000", "--interval", "42"};
    OutputOf(Simulator, run + QStringList{"--output", clean});
    OutputOf(Simulator, run + QStringList{"--garbage", "1", "--output", noisy});
    const std::set<std::pair<std::string, std::string>> truth =
        ChangedTo(Lines(OutputOf(Decoder, {"--changes", clean})));
    ASSERT_FALSE(
        FalseStates(ChangedTo(Lines(OutputOf(Decoder, {"--changes", noisy}))), truth).empty())
        << "false frames passed the checksum in the decoder";

    TSubscriber panel(Broker.Port(), Topic("t9", "#"));
    ASSERT_TRUE(panel.WaitSubscribed());
    TTcpFeed feed(TTcpFeed::Of(noisy));
    TLiveProgram bridge(Bridge, BridgeOn(feed, "t9"));
    ASSERT_TRUE(SawLineLost(panel, "t9")) << bridge.Errors().toStdString();
    const std::vector<std::string> published = ChangeLines(panel.Payloads(Topic("t9", "event")));
    EXPECT_GT(published.size(), 4000u) << "the true frames go through";
    EXPECT_EQ(FalseStates(ChangedTo(published), truth),
              (std::vector<std::pair<std::string, std::string>>{}));
    ASSERT_TRUE(panel.WaitFor(
        [](const TSubscriber& S) { return S.Last(Topic("t9", "link")).has_value(); }));
    EXPECT_GT(ParseObject(*panel.Last(Topic("t9", "link")))[QStringLiteral("unconfirmed")].toInt(),
              0);
}

// The broker's answers to the credentials and to TLS, and the password in no output.
struct TCredentialsCase {
    const char* Name;
    bool OtherAuthority;
    const char* Password;
    bool FromEnvironment;
    int Exit; // 0: connects, and is stopped
    const char* Message;
};

class BridgeCredentials : public testing::TestWithParam<TCredentialsCase> {
protected:
    static void SetUpTestSuite() { Certificates = new TCertificates; }
    static void TearDownTestSuite() {
        delete Certificates;
        Certificates = nullptr;
    }

    static TCertificates* Certificates;
};

TCertificates* BridgeCredentials::Certificates = nullptr;

constexpr const char* Password = "Pa55-w0rd-4417";

TEST_P(BridgeCredentials, TheBrokersAnswerIsSaidAndThePasswordNever) {
    const TCredentialsCase& row = GetParam();
    ASSERT_TRUE(Certificates->Made()) << Certificates->Problem();
    TBroker::TSettings settings;
    settings.Username = "panel";
    settings.Password = Password;
    settings.CertFile = Certificates->BrokerCertificate();
    settings.KeyFile = Certificates->BrokerKey();
    TBroker broker(settings);
    ASSERT_TRUE(broker.Start()) << broker.Log().toStdString();
    const TTempDir dir;
    TLiveProgram simulator(Simulator, {"--interval", "100"});
    const QString port = simulator.FirstLine();
    ASSERT_FALSE(port.isEmpty());

    QStringList arguments = {"--port",
                             port,
                             "--mqtt",
                             QStringLiteral("mqtts://panel@127.0.0.1:%1").arg(broker.Port()),
                             "--cafile",
                             QString::fromStdString(row.OtherAuthority
                                                        ? Certificates->OtherAuthority()
                                                        : Certificates->Authority()),
                             "--panel-id",
                             "t10",
                             "--verbose"};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (row.FromEnvironment) {
        environment.insert(QStringLiteral("RXP4417_MQTT_PASSWORD"),
                           QString::fromUtf8(row.Password));
    } else {
        arguments << "--password-file"
                  << QString::fromStdString(
                         dir.Write("password", std::string(row.Password) + "\n"));
    }
    TLiveProgram bridge(Bridge, arguments, {.Environment = environment});
    if (row.Exit == 0) {
        ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("connected to the broker")))
            << bridge.Errors().toStdString();
        ASSERT_TRUE(bridge.WaitForErrors(QStringLiteral("event: ")));
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(bridge.Pid()));
        ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
        EXPECT_FALSE(commandLine.readAll().contains(Password));
        bridge.Signal(SIGTERM);
    }
    EXPECT_EQ(bridge.Finish(), row.Exit);
    const QString errors = bridge.Errors();
    EXPECT_TRUE(errors.contains(QString::fromUtf8(row.Message))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QString::fromUtf8(row.Password))) << errors.toStdString();
    EXPECT_FALSE(bridge.Output().contains(row.Password));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeCredentials,
    testing::Values(TCredentialsCase{"right_from_a_file", false, Password, false, 0,
                                     "connected to the broker 127.0.0.1:"},
                    TCredentialsCase{"right_from_the_environment", false, Password, true, 0,
                                     "connected to the broker 127.0.0.1:"},
                    TCredentialsCase{
                        "wrong_password", false, "not-the-password", false, 3,
                        "the broker refused the connection as not authorised: a wrong user "
                        "name or password"},
                    TCredentialsCase{"authority_that_signed_nothing", true, Password, false, 4,
                                     "TLS failed: OpenSSL Error[0]: error:0A000086:SSL "
                                     "routines::certificate verify failed"}),
    [](const testing::TestParamInfo<TCredentialsCase>& Info) {
        return std::string(Info.param.Name);
    });

// The command line: a mistake is said, with status 2; no password is taken from it.
TEST(BridgeCommandLine, MistakesAreSaidWithStatus2AndThePasswordIsNotTakenFromIt) {
    const std::pair<QStringList, const char*> cases[] = {
        {{"--mqtt", "mqtt://127.0.0.1"}, "give the panel's line: --port DEVICE or --tcp HOST:PORT"},
        {{"--port", "ttyUSB0", "--mqtt", "mqtt://127.0.0.1", "--password", "Secret-1"},
         "a password is never given as an option (other users see the command line): use "
         "--password-file or RXP4417_MQTT_PASSWORD"},
        {{"--port", "ttyUSB0", "--mqtt", "mqtt://panel:Secret-1@127.0.0.1"},
         "a password does not belong in the URL, where other users see it: use --password-file "
         "or RXP4417_MQTT_PASSWORD"},
        {{"--port", "ttyUSB0", "--mqtt", "http://127.0.0.1"},
         "invalid --mqtt 'http://127.0.0.1': give mqtt://HOST[:PORT] or mqtts://..."},
        {{"--port"}, "option '--port' needs a value"},
        {{"--colour"}, "unknown option '--colour'"},
    };
    for (const auto& [arguments, problem] : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        TLiveProgram bridge(Bridge, arguments);
        EXPECT_EQ(bridge.Finish(), 2);
        EXPECT_EQ(bridge.Errors().toStdString(),
                  std::string("rxp4417-bridge: ") + problem + "\nTry 'rxp4417-bridge --help'.\n");
        EXPECT_FALSE(bridge.Errors().contains(QStringLiteral("Secret-1")));
        EXPECT_TRUE(bridge.Output().isEmpty());
    }
}

} // namespace
