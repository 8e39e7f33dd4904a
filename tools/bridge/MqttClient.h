#pragma once

#include "BackOff.h"

#include <QSocketNotifier>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct mosquitto;
struct mosquitto_message;

// An MQTT connection through libmosquitto, run by the Qt event loop of the thread that owns
// it: the broker's socket is watched by socket notifiers and the keep-alive by a timer, so
// that every callback runs on that thread, between other events. The client connects by
// itself and, once the connection is lost, reconnects after the delays of RetryPolicy.
//
// Messages are published only while connected; what the caller wants kept across a loss it
// keeps and publishes again itself (OnConnected).
class TMqttClient {
public:
    // The delays between attempts to connect: 0.5 s doubling to 15 s, each spread by 20 % either
    // way, so that a fleet of bridges does not hit a restarted broker all at once.
    static constexpr TBackOff::TPolicy RetryPolicy = {.FirstS = 0.5, .LastS = 15, .Spread = 0.2};

    struct TSettings {
        std::string Host;
        int Port = 1883;
        std::string ClientId;
        std::string Username;
        std::optional<std::string> Password;
        bool Tls = false;
        std::string CaFile; // empty with TLS: the system's certificate authorities
        std::string CertFile;
        std::string KeyFile;
        int KeepAliveSeconds = 30;
        // The broker publishes this, retained, should the connection die.
        std::string WillTopic;
        std::string WillPayload;
    };

    // Starts libmosquitto for the program's life.
    class TLibrary {
    public:
        TLibrary();
        ~TLibrary();
        TLibrary(const TLibrary&) = delete;
        TLibrary& operator=(const TLibrary&) = delete;
    };

    // Throws std::runtime_error when the settings cannot be used (a certificate file that
    // cannot be read, for one).
    explicit TMqttClient(const TSettings& Settings);
    ~TMqttClient();
    TMqttClient(const TMqttClient&) = delete;
    TMqttClient& operator=(const TMqttClient&) = delete;

    // "HOST:PORT", as messages name the broker.
    std::string Name() const;

    // Connected: the broker accepted the connection; reconnection follows each loss.
    std::function<void()> OnConnected;
    // An attempt failed or the connection was lost; Reason says why. Retries follow.
    std::function<void(const std::string& Reason, bool WasConnected)> OnConnectionLost;
    // What ends the connection for good: retrying cannot help, and none follows.
    enum class TFatal {
        Refused, // the broker refused the credentials, the access or the client identifier
        Tls,     // the TLS handshake failed: the broker's certificate, its name, the port
    };
    std::function<void(TFatal Kind, const std::string& Reason)> OnFatal;
    std::function<void(const std::string& Topic, std::string_view Payload)> OnMessage;
    // The library refused a request while connected (Reason says what and why), which it
    // would refuse again; each reason said once a connection.
    std::function<void(const std::string& Reason)> OnRefused;
    // A retry is due in Seconds; for the log.
    std::function<void(double Seconds)> OnRetry;

    void Start();
    bool Connected() const { return FConnected; }
    // At QoS 1. False, and nothing sent, while not connected: worth trying again once
    // connected. True once sent, and when the library refused it (OnRefused), as it would
    // again.
    bool Publish(const std::string& Topic, std::string_view Payload, bool Retain);
    bool Subscribe(const std::string& Topic);
    // Sends what is queued, then disconnects cleanly (the broker then keeps the will to
    // itself); Done runs once that is over, or after TimeoutMs.
    void Stop(int TimeoutMs, std::function<void()> Done);

private:
    static void ConnectCallback(mosquitto* Client, void* Self, int Result);
    static void DisconnectCallback(mosquitto* Client, void* Self, int Result);
    static void MessageCallback(mosquitto* Client, void* Self, const mosquitto_message* Message);
    static void LogCallback(mosquitto* Client, void* Self, int Level, const char* Text);
    // Runs a callback's body: nothing may unwind through libmosquitto's C frames, so a
    // failure is kept and thrown again once the library has returned.
    template <typename TBody> void InCallback(TBody&& Body) noexcept;
    void RethrowCallbackFailure();

    void Attempt();
    void Watch();
    void Unwatch();
    void AfterLibraryCall(int Result);
    void UpdateWriteWatch();
    // After a request to the library: the connection is lost when it failed for want of one;
    // false then.
    bool Requested(int Result, const std::string& What);
    void Lost(int Result);
    void ScheduleRetry();
    void FinishStop();
    std::string Describe(int Result) const;

    TSettings FSettings;
    mosquitto* FClient = nullptr;
    std::unique_ptr<QSocketNotifier> FReadNotifier;
    std::unique_ptr<QSocketNotifier> FWriteNotifier;
    QTimer FMiscTimer;
    QTimer FRetryTimer;
    QTimer FStopTimer;
    TBackOff FRetry;
    bool FStarted = false;
    bool FWatching = false;
    bool FConnected = false;
    bool FFatal = false;
    bool FStopping = false;
    std::function<void()> FStopDone;
    std::string FLastLibraryError;
    int FLastRefusal = 0; // MOSQ_ERR_SUCCESS
    std::exception_ptr FCallbackFailure;
};
