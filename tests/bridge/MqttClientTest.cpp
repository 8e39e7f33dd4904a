// The bridge's MQTT client on its own, against the test broker.

#include "MqttClient.h"
#include "Broker.h"
#include "Subscriber.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MqttClient, ARequestTheLibraryRefusesIsSaidOnceAndTheConnectionStays) {
    TBroker broker;
    ASSERT_TRUE(broker.Start()) << broker.Log().toStdString();
    TSubscriber subscriber(broker.Port(), "t/#");
    ASSERT_TRUE(subscriber.WaitSubscribed());

    TMqttClient::TSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = broker.Port();
    settings.ClientId = "rxp4417-client-test";
    TMqttClient client(settings);
    int losses = 0;
    std::vector<std::string> refusals;
    client.OnConnectionLost = [&](const std::string&, bool) { ++losses; };
    client.OnRefused = [&](const std::string& Reason) { refusals.push_back(Reason); };
    client.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.Connected(); }, 20'000));

    // Not UTF-8, as a topic from a file in another encoding would be: done with, not kept.
    EXPECT_TRUE(client.Publish("t/caf\xe9", "1", false));
    EXPECT_TRUE(client.Publish("t/caf\xe9", "2", false));
    EXPECT_TRUE(client.Publish("t/ok", "3", false));
    ASSERT_TRUE(subscriber.WaitFor(
        [](const TSubscriber& Subscriber) { return Subscriber.Last("t/ok").has_value(); }));
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(losses, 0);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("cannot publish on t/caf"), std::string::npos) << refusals[0];
}

} // namespace
