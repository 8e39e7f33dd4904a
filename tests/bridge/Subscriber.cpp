#include "Subscriber.h"

#include <QTest>

#include <mosquitto.h>

#include <stdexcept>

namespace {

constexpr const char* SyncTopic = "test/sync";

} // namespace

TSubscriber::TSubscriber(int Port, TSettings Settings) : FSettings(std::move(Settings)) {
    const bool named = !FSettings.ClientId.empty();
    FClient = mosquitto_new(named ? FSettings.ClientId.c_str() : nullptr, !named, this);
    if (FClient == nullptr) {
        throw std::runtime_error("cannot create the test subscriber");
    }
    mosquitto_connect_callback_set(FClient, &TSubscriber::OnConnect);
    mosquitto_subscribe_callback_set(FClient, &TSubscriber::OnSubscribe);
    mosquitto_message_callback_set(FClient, &TSubscriber::OnMessage);
    mosquitto_reconnect_delay_set(FClient, 1, 1, false);
    mosquitto_connect_async(FClient, "127.0.0.1", Port, 30);
    mosquitto_loop_start(FClient);
}

TSubscriber::~TSubscriber() {
    mosquitto_disconnect(FClient);
    mosquitto_loop_stop(FClient, true);
    mosquitto_destroy(FClient);
}

void TSubscriber::OnConnect(mosquitto* Client, void* Self, int Result) {
    auto* subscriber = static_cast<TSubscriber*>(Self);
    if (Result == 0) {
        mosquitto_subscribe(Client, nullptr, subscriber->FSettings.Filter.c_str(), 1);
        mosquitto_subscribe(Client, nullptr, (std::string(SyncTopic) + "/#").c_str(), 1);
    }
}

void TSubscriber::OnSubscribe(mosquitto*, void* Self, int, int, const int*) {
    auto* subscriber = static_cast<TSubscriber*>(Self);
    const std::lock_guard lock(subscriber->FMutex);
    subscriber->FSubscribed = true;
}

void TSubscriber::OnMessage(mosquitto*, void* Self, const mosquitto_message* Message) {
    auto* subscriber = static_cast<TSubscriber*>(Self);
    const std::lock_guard lock(subscriber->FMutex);
    subscriber->FMessages.push_back({Message->topic,
                                     std::string(static_cast<const char*>(Message->payload),
                                                 static_cast<std::size_t>(Message->payloadlen)),
                                     Message->retain});
}

bool TSubscriber::WaitUntil(const std::function<bool()>& Condition, int LimitMs) const {
    // The event loop runs meanwhile, so that the programs beside the test are read.
    return QTest::qWaitFor(Condition, LimitMs);
}

bool TSubscriber::WaitSubscribed() {
    return WaitUntil(
        [this] {
            const std::lock_guard lock(FMutex);
            return FSubscribed;
        },
        20'000);
}

bool TSubscriber::Sync() {
    const std::string topic = std::string(SyncTopic) + "/" + std::to_string(++FSyncs);
    mosquitto_publish(FClient, nullptr, topic.c_str(), 0, nullptr, 1, false);
    return WaitUntil([this, &topic] { return Last(topic).has_value(); }, 20'000);
}

void TSubscriber::Publish(const std::string& Topic, const std::string& Payload) {
    mosquitto_publish(FClient, nullptr, Topic.c_str(), static_cast<int>(Payload.size()),
                      Payload.data(), 1, false);
}

std::vector<TSubscriber::TMessage> TSubscriber::Messages() const {
    const std::lock_guard lock(FMutex);
    return FMessages;
}

std::optional<std::string> TSubscriber::Last(const std::string& Topic) const {
    const std::lock_guard lock(FMutex);
    for (auto message = FMessages.rbegin(); message != FMessages.rend(); ++message) {
        if (message->Topic == Topic) {
            return message->Payload;
        }
    }
    return std::nullopt;
}

std::optional<std::string> TSubscriber::Retained(const std::string& Topic) const {
    std::optional<std::string> last = Last(Topic);
    if (last && last->empty()) {
        return std::nullopt;
    }
    return last;
}

std::vector<std::string> TSubscriber::Payloads(const std::string& Topic) const {
    const std::lock_guard lock(FMutex);
    std::vector<std::string> payloads;
    for (const TMessage& message : FMessages) {
        if (message.Topic == Topic) {
            payloads.push_back(message.Payload);
        }
    }
    return payloads;
}
