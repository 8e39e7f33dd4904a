#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

// A client of the test broker, through the same library as the bridge, that takes every
// message on Filter (QoS 1). Its own thread runs the library and reconnects after a loss; the
// test reads what came, and waits on it with a limit.
class TSubscriber {
public:
    struct TMessage {
        std::string Topic;
        std::string Payload;
        bool Retained = false;
    };

    struct TSettings {
        std::string Filter = "#";
        // Empty: a session of its own that ends with the connection. Named: a session the
        // broker keeps while the subscriber is away, with the messages it missed.
        std::string ClientId;
    };

    TSubscriber(int Port, TSettings Settings);
    TSubscriber(int Port, const std::string& Filter) : TSubscriber(Port, TSettings{Filter, {}}) {}
    ~TSubscriber();
    TSubscriber(const TSubscriber&) = delete;
    TSubscriber& operator=(const TSubscriber&) = delete;

    // Waits until the broker has taken the subscription.
    bool WaitSubscribed();
    // Publishes at QoS 1, as Home Assistant announces itself.
    void Publish(const std::string& Topic, const std::string& Payload);
    // Waits until every message the broker had for us when this was called has come: our own
    // marker, published now, comes after them.
    bool Sync();

    std::vector<TMessage> Messages() const;
    // The payload last received on Topic.
    std::optional<std::string> Last(const std::string& Topic) const;
    // What a newcomer would be given for Topic: the last retained message, none once an empty
    // one cleared it.
    std::optional<std::string> Retained(const std::string& Topic) const;
    // Waits until Condition holds for the messages so far; false after the limit.
    template <typename TCondition> bool WaitFor(TCondition Condition, int LimitMs = 20'000) const;
    // The payloads received on Topic, in order.
    std::vector<std::string> Payloads(const std::string& Topic) const;

private:
    static void OnConnect(mosquitto* Client, void* Self, int Result);
    static void OnSubscribe(mosquitto* Client, void* Self, int Mid, int Count, const int* Granted);
    static void OnMessage(mosquitto* Client, void* Self, const mosquitto_message* Message);
    bool WaitUntil(const std::function<bool()>& Condition, int LimitMs) const;

    TSettings FSettings;
    mosquitto* FClient = nullptr;
    mutable std::mutex FMutex;
    std::vector<TMessage> FMessages;
    bool FSubscribed = false;
    int FSyncs = 0;
};

template <typename TCondition> bool TSubscriber::WaitFor(TCondition Condition, int LimitMs) const {
    return WaitUntil([&] { return Condition(*this); }, LimitMs);
}
