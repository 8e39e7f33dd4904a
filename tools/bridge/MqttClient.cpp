#include "MqttClient.h"

#include "FailureHandler.h"

#include <mosquitto.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

constexpr int MiscIntervalMs = 1000;
constexpr int Qos = 1;
// Where Debian keeps the system's certificate authorities, for TLS without a CA file.
constexpr const char* SystemCertificates = "/etc/ssl/certs";

// A key with a passphrase cannot be used unattended; without this callback OpenSSL would
// ask for it on the terminal.
int NoPassphrase(char*, int, int, void*) {
    return 0;
}

} // namespace

TMqttClient::TLibrary::TLibrary() {
    mosquitto_lib_init();
}

TMqttClient::TLibrary::~TLibrary() {
    mosquitto_lib_cleanup();
}

TMqttClient::TMqttClient(const TSettings& Settings) : FSettings(Settings), FRetry(RetryPolicy) {
    FClient = mosquitto_new(FSettings.ClientId.c_str(), true, this);
    if (FClient == nullptr) {
        throw std::runtime_error(std::string("cannot create the MQTT client: ") +
                                 std::strerror(errno));
    }
    const auto check = [](int Result, const std::string& What) {
        if (Result != MOSQ_ERR_SUCCESS) {
            throw std::runtime_error(What + ": " + mosquitto_strerror(Result));
        }
    };
    mosquitto_connect_callback_set(FClient, &TMqttClient::ConnectCallback);
    mosquitto_disconnect_callback_set(FClient, &TMqttClient::DisconnectCallback);
    mosquitto_message_callback_set(FClient, &TMqttClient::MessageCallback);
    mosquitto_log_callback_set(FClient, &TMqttClient::LogCallback);
    // Small messages at the moment they happen: Nagle's delay would only add latency.
    mosquitto_int_option(FClient, MOSQ_OPT_TCP_NODELAY, 1);
    if (!FSettings.Username.empty()) {
        check(mosquitto_username_pw_set(FClient, FSettings.Username.c_str(),
                                        FSettings.Password ? FSettings.Password->c_str() : nullptr),
              "cannot use the user name");
    }
    if (!FSettings.WillTopic.empty()) {
        check(mosquitto_will_set(FClient, FSettings.WillTopic.c_str(),
                                 static_cast<int>(FSettings.WillPayload.size()),
                                 FSettings.WillPayload.data(), Qos, true),
              "cannot set the last will");
    }
    if (FSettings.Tls) {
        const auto optional = [](const std::string& Path) {
            return Path.empty() ? nullptr : Path.c_str();
        };
        const int result = mosquitto_tls_set(
            FClient, optional(FSettings.CaFile),
            FSettings.CaFile.empty() ? SystemCertificates : nullptr, optional(FSettings.CertFile),
            optional(FSettings.KeyFile), &NoPassphrase);
        if (result != MOSQ_ERR_SUCCESS) {
            throw std::runtime_error(
                "cannot use the TLS files (" +
                (FSettings.CaFile.empty() ? std::string(SystemCertificates) : FSettings.CaFile) +
                (FSettings.CertFile.empty() ? "" : ", " + FSettings.CertFile) +
                "): " + mosquitto_strerror(result));
        }
    }

    FMiscTimer.setInterval(MiscIntervalMs);
    QObject::connect(&FMiscTimer, &QTimer::timeout, [this] {
        CatchAtQtBoundary([this] {
            if (FWatching) {
                AfterLibraryCall(mosquitto_loop_misc(FClient));
            }
        });
    });
    FRetryTimer.setSingleShot(true);
    QObject::connect(&FRetryTimer, &QTimer::timeout,
                     [this] { CatchAtQtBoundary([this] { Attempt(); }); });
    FStopTimer.setSingleShot(true);
    QObject::connect(&FStopTimer, &QTimer::timeout,
                     [this] { CatchAtQtBoundary([this] { FinishStop(); }); });
}

TMqttClient::~TMqttClient() {
    Unwatch();
    mosquitto_destroy(FClient);
}

std::string TMqttClient::Name() const {
    const bool ipv6 = FSettings.Host.find(':') != std::string::npos;
    return (ipv6 ? "[" + FSettings.Host + "]" : FSettings.Host) + ":" +
           std::to_string(FSettings.Port);
}

void TMqttClient::Start() {
    if (!FStarted) {
        FStarted = true;
        Attempt();
    }
}

void TMqttClient::Attempt() {
    if (FStopping || FFatal || FWatching) {
        return;
    }
    FLastLibraryError.clear();
    errno = 0;
    // The first attempt gives the library the broker's address; later ones reuse it. Only
    // the name's lookup waits here; the TCP connection completes on the event loop.
    const int result = mosquitto_connect_async(FClient, FSettings.Host.c_str(), FSettings.Port,
                                               FSettings.KeepAliveSeconds);
    RethrowCallbackFailure();
    if (result != MOSQ_ERR_SUCCESS) {
        Lost(result);
        return;
    }
    Watch();
    UpdateWriteWatch();
}

void TMqttClient::Watch() {
    const int socket = mosquitto_socket(FClient);
    if (socket < 0) {
        Lost(MOSQ_ERR_NO_CONN);
        return;
    }
    FWatching = true;
    FReadNotifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    FWriteNotifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
    QObject::connect(FReadNotifier.get(), &QSocketNotifier::activated, [this] {
        CatchAtQtBoundary([this] { AfterLibraryCall(mosquitto_loop_read(FClient, 1)); });
    });
    QObject::connect(FWriteNotifier.get(), &QSocketNotifier::activated, [this] {
        CatchAtQtBoundary([this] { AfterLibraryCall(mosquitto_loop_write(FClient, 1)); });
    });
    FMiscTimer.start();
}

void TMqttClient::Unwatch() {
    FWatching = false;
    FMiscTimer.stop();
    // The notifiers may be the ones whose signal is being delivered: they go once it is over,
    // and see nothing more before that. The library has closed or will close the socket.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&FReadNotifier, &FWriteNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            notifier->release()->deleteLater();
        }
    }
}

void TMqttClient::AfterLibraryCall(int Result) {
    RethrowCallbackFailure();
    if (!FWatching) {
        return;
    }
    if (Result != MOSQ_ERR_SUCCESS || mosquitto_socket(FClient) < 0) {
        Lost(Result != MOSQ_ERR_SUCCESS ? Result : MOSQ_ERR_CONN_LOST);
        return;
    }
    UpdateWriteWatch();
}

void TMqttClient::UpdateWriteWatch() {
    if (FWriteNotifier) {
        FWriteNotifier->setEnabled(mosquitto_want_write(FClient));
    }
}

bool TMqttClient::Publish(const std::string& Topic, std::string_view Payload, bool Retain) {
    if (!FConnected || FStopping) {
        return false;
    }
    return Requested(mosquitto_publish(FClient, nullptr, Topic.c_str(),
                                       static_cast<int>(Payload.size()), Payload.data(), Qos,
                                       Retain),
                     "publish on " + Topic);
}

bool TMqttClient::Subscribe(const std::string& Topic) {
    return FConnected && Requested(mosquitto_subscribe(FClient, nullptr, Topic.c_str(), Qos),
                                   "subscribe to " + Topic);
}

bool TMqttClient::Requested(int Result, const std::string& What) {
    RethrowCallbackFailure();
    if (Result == MOSQ_ERR_NO_CONN || Result == MOSQ_ERR_CONN_LOST || Result == MOSQ_ERR_ERRNO) {
        Lost(Result);
        return false;
    }
    if (Result != MOSQ_ERR_SUCCESS) {
        // The library refuses the request itself (a topic or a payload it will not send) and
        // would refuse it again: the connection stays, the request is done with. Each reason
        // said once a connection.
        if (Result != FLastRefusal) {
            FLastRefusal = Result;
            if (OnRefused) {
                OnRefused("cannot " + What + ": " + Describe(Result));
            }
        }
        return true;
    }
    // The library writes what it can at once and queues the rest for the socket.
    UpdateWriteWatch();
    return true;
}

void TMqttClient::Stop(int TimeoutMs, std::function<void()> Done) {
    FStopDone = std::move(Done);
    FRetryTimer.stop();
    if (!FConnected) {
        FStopping = true;
        FinishStop();
        return;
    }
    FStopping = true;
    // The disconnect goes out after what is queued; the broker closes the connection then.
    mosquitto_disconnect(FClient);
    RethrowCallbackFailure();
    UpdateWriteWatch();
    FStopTimer.start(TimeoutMs);
}

void TMqttClient::FinishStop() {
    FStopTimer.stop();
    Unwatch();
    FConnected = false;
    if (FStopDone) {
        std::exchange(FStopDone, nullptr)();
    }
}

void TMqttClient::Lost(int Result) {
    const bool wasConnected = FConnected;
    const std::string reason = Describe(Result);
    FConnected = false;
    Unwatch();
    if (FStopping) {
        FinishStop();
        return;
    }
    // A handshake that fails before the broker has answered is the certificates' or the
    // port's fault (a CA that did not sign the broker's certificate, another host name, a
    // listener without TLS), which no retry mends.
    if (!wasConnected && (Result == MOSQ_ERR_TLS || Result == MOSQ_ERR_TLS_HANDSHAKE) && !FFatal) {
        FFatal = true;
        if (OnFatal) {
            OnFatal(TFatal::Tls, reason);
        }
    }
    if (FFatal) {
        return;
    }
    if (OnConnectionLost) {
        OnConnectionLost(reason, wasConnected);
    }
    if (wasConnected) {
        FRetry.Reset();
    }
    ScheduleRetry();
}

void TMqttClient::ScheduleRetry() {
    if (FFatal || FStopping) {
        return;
    }
    const double seconds = FRetry.Next();
    if (OnRetry) {
        OnRetry(seconds);
    }
    FRetryTimer.start(static_cast<int>(std::lround(seconds * 1000)));
}

std::string TMqttClient::Describe(int Result) const {
    switch (Result) {
    case MOSQ_ERR_ERRNO:
        return errno != 0 ? std::strerror(errno) : "the connection failed";
    case MOSQ_ERR_EAI:
        return "unknown host " + FSettings.Host;
    case MOSQ_ERR_TLS:
    case MOSQ_ERR_TLS_HANDSHAKE:
        return "TLS failed" + (FLastLibraryError.empty() ? "" : ": " + FLastLibraryError);
    case MOSQ_ERR_KEEPALIVE:
        return "the broker stopped answering";
    case MOSQ_ERR_CONN_LOST:
        return "the connection was closed";
    case MOSQ_ERR_CONN_REFUSED:
        return FLastLibraryError.empty() ? "the broker refused the connection" : FLastLibraryError;
    default:
        return mosquitto_strerror(Result);
    }
}

template <typename TBody> void TMqttClient::InCallback(TBody&& Body) noexcept {
    try {
        Body();
    } catch (...) {
        if (!FCallbackFailure) {
            FCallbackFailure = std::current_exception();
        }
    }
}

void TMqttClient::RethrowCallbackFailure() {
    if (FCallbackFailure) {
        std::rethrow_exception(std::exchange(FCallbackFailure, nullptr));
    }
}

void TMqttClient::ConnectCallback(mosquitto*, void* Self, int Result) {
    auto* client = static_cast<TMqttClient*>(Self);
    client->InCallback([client, Result] {
        if (Result == 0) {
            client->FConnected = true;
            client->FLastRefusal = MOSQ_ERR_SUCCESS;
            client->FRetry.Reset();
            if (client->OnConnected) {
                client->OnConnected();
            }
            return;
        }
        // 3 is "server unavailable", which may pass; the others are answers about us.
        const std::string answer = mosquitto_connack_string(Result);
        if (Result == 3) {
            client->FLastLibraryError = "the broker is unavailable (" + answer + ")";
            return;
        }
        const std::string reason =
            Result == 4   ? "the broker refused the user name or password"
            : Result == 5 ? "the broker refused the connection as not authorised: a wrong user "
                            "name or password, or a user without access"
                          : "the broker refused the connection (" + answer + ")";
        client->FFatal = true;
        if (client->OnFatal) {
            client->OnFatal(TFatal::Refused, reason);
        }
    });
}

void TMqttClient::DisconnectCallback(mosquitto*, void* Self, int Result) {
    auto* client = static_cast<TMqttClient*>(Self);
    client->InCallback([client, Result] {
        // The library has closed the socket: nothing may watch it past this call.
        for (QSocketNotifier* notifier :
             {client->FReadNotifier.get(), client->FWriteNotifier.get()}) {
            if (notifier != nullptr) {
                notifier->setEnabled(false);
            }
        }
        // Our own disconnect has been sent: the stop is over.
        if (Result == 0 && client->FStopping) {
            client->FConnected = false;
            QMetaObject::invokeMethod(
                &client->FStopTimer,
                [client] { CatchAtQtBoundary([client] { client->FinishStop(); }); },
                Qt::QueuedConnection);
        }
    });
}

void TMqttClient::MessageCallback(mosquitto*, void* Self, const mosquitto_message* Message) {
    auto* client = static_cast<TMqttClient*>(Self);
    client->InCallback([client, Message] {
        if (client->OnMessage && Message->topic != nullptr) {
            client->OnMessage(Message->topic,
                              std::string_view(static_cast<const char*>(Message->payload),
                                               static_cast<std::size_t>(Message->payloadlen)));
        }
    });
}

void TMqttClient::LogCallback(mosquitto*, void* Self, int Level, const char* Text) {
    auto* client = static_cast<TMqttClient*>(Self);
    client->InCallback([client, Level, Text] {
        // The library says what failed (a certificate that does not verify, for one) only here.
        if ((Level & MOSQ_LOG_ERR) != 0 && Text != nullptr) {
            client->FLastLibraryError = Text;
        }
    });
}
