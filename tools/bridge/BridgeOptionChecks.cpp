#include "BridgeOptionChecks.h"

#include "BridgeOptionTable.h"
#include "BridgeOptionValues.h"
#include "HomeAssistantDiscovery.h"
#include "PanelTopics.h"
#include "PasswordFile.h"
#include "PlainText.h"
#include "QuotedText.h"
#include "SmallFile.h"
#include "SmallFileProblem.h"

#include <mosquitto.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

// The default panel id: the device's file name or the server's host and port, every
// character that may not stand in an id made "_".
std::string IdFrom(const std::string& Source) {
    std::string id = Source.substr(Source.find_last_of('/') + 1);
    std::replace_if(
        id.begin(), id.end(), [](char C) { return !TBridgeOptionValues::IsIdCharacter(C); }, '_');
    if (id.size() > TBridgeOptionValues::MaxPanelIdLength) {
        id.resize(TBridgeOptionValues::MaxPanelIdLength);
    }
    return id.empty() ? "panel" : id;
}

// The most a CA bundle, a certificate or a key is read to: a system's whole bundle is some
// 200 KiB.
constexpr std::size_t TlsFileLimit = std::size_t{4} << 20;

// A TLS file the broker's connection reads: one that cannot be read is a configuration that
// no retry mends. What is not a small regular file (a FIFO, which an open would wait on for
// ever, a device, a directory) is refused by name before anything else happens.
void CheckReadable(const char* Option, const std::string& File) {
    if (File.empty()) {
        return;
    }
    const TSmallFile::TResult file = TSmallFile::Read(File, TlsFileLimit);
    if (file.Outcome != TSmallFile::TOutcome::Read) {
        throw TOptionProblem{TSmallFileProblem::Say(std::string("--") + Option, File, file)};
    }
}

const char* const NotUtf8 = ": not UTF-8 text (is the configuration file in another encoding?)";

// Text that goes to the broker as a topic, an identifier or a user name: the library refuses
// what it does not take as UTF-8 (a configuration file written in another encoding, a control
// character) on every request, which no retry mends.
void CheckMqttText(const std::string& Option, const std::string& Value) {
    if (mosquitto_validate_utf8(Value.c_str(), static_cast<int>(Value.size())) ==
        MOSQ_ERR_MALFORMED_UTF8) {
        throw TOptionProblem{"invalid --" + Option + " " + TQuotedText::Of(Value) + NotUtf8};
    }
}

// Text that goes into a JSON payload, which must be UTF-8.
void CheckUtf8(const std::string& Option, std::string_view Value) {
    for (std::size_t at = 0; at < Value.size();) {
        const std::size_t length =
            static_cast<unsigned char>(Value[at]) < 0x80 ? 1 : Utf8SequenceLength(Value.substr(at));
        if (length == 0) {
            throw TOptionProblem{"invalid --" + Option + " " + TQuotedText::Of(Value) + NotUtf8};
        }
        at += length;
    }
}

// A topic the bridge publishes on, as the library will check it.
void CheckTopic(const std::string& Option, const std::string& Topic) {
    if (mosquitto_pub_topic_check(Topic.c_str()) != MOSQ_ERR_SUCCESS) {
        throw TOptionProblem{"invalid --" + Option +
                             ": MQTT refuses the topics it makes (too long?)"};
    }
}

} // namespace

void TBridgeOptionChecks::Complete(TBridgeOptions& Options, const TBrokerUrl::TGiven& Url) {
    if (Options.Port.empty() == Options.TcpHost.empty()) {
        throw TOptionProblem{Options.Port.empty()
                                 ? "give the panel's line: --port DEVICE or --tcp HOST:PORT"
                                 : "give one line only: --port or --tcp"};
    }
    if (Options.MqttHost.empty()) {
        throw TOptionProblem{"give the broker: --mqtt mqtt://HOST[:PORT]"};
    }
    // A CA file asks for TLS too, whatever the URL's scheme.
    Options.Tls = Url.Tls || !Options.CaFile.empty();
    if (Options.CertFile.empty() != Options.KeyFile.empty()) {
        throw TOptionProblem{"a client certificate needs both --certfile and --keyfile"};
    }
    if (!Options.CertFile.empty() && !Options.Tls) {
        throw TOptionProblem{"a client certificate needs TLS: mqtts:// or --cafile"};
    }
    CheckReadable("cafile", Options.CaFile);
    CheckReadable("certfile", Options.CertFile);
    CheckReadable("keyfile", Options.KeyFile);
    if (Options.PanelId.empty()) {
        Options.PanelId =
            IdFrom(Options.Port.empty() ? Options.TcpHost + "_" + std::to_string(Options.TcpPort)
                                        : Options.Port);
    }
    if (Options.Name.empty()) {
        Options.Name = "RXP4417 " + Options.PanelId;
    }
    if (Options.ClientId.empty()) {
        Options.ClientId = "rxp4417-bridge-" + Options.PanelId;
    }
    CheckMqttText("prefix", Options.Prefix);
    CheckMqttText("discovery-prefix", Options.DiscoveryPrefix);
    CheckMqttText("panel-id", Options.PanelId);
    CheckMqttText("client-id", Options.ClientId);
    CheckMqttText("username", Options.Username);
    // Home Assistant is given the names, as JSON text.
    CheckUtf8("name", Options.Name);
    CheckUtf8("manufacturer", Options.Manufacturer);
    const auto complete = [](auto& Names, const char* Option, const char* Default) {
        for (std::size_t i = 0; i < Names.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            if (Names[i].empty()) {
                Names[i] = Default + number;
            }
            CheckUtf8(Option + number, Names[i]);
        }
    };
    complete(Options.Names.Zones, "zone-name-", "Zone ");
    complete(Options.Names.Groups, "group-name-", "Group ");
    CheckTopic("prefix", TPanelTopics(Options.Prefix, Options.PanelId).State());
    CheckTopic("discovery-prefix", THomeAssistantDiscovery::StatusTopic(Options.DiscoveryPrefix));
    if (!Options.PasswordFile.empty()) {
        Options.Password = TPasswordFile::Read(Options.PasswordFile);
        if (std::string exposure = TPasswordFile::Exposure(Options.PasswordFile);
            !exposure.empty()) {
            Options.Warnings.push_back(std::move(exposure));
        }
    } else if (const char* password = std::getenv(TPasswordFile::Variable)) {
        Options.Password = password;
    }
    // Nothing started from here needs it.
    unsetenv(TPasswordFile::Variable);
    if (Options.Password && Options.Password->empty()) {
        Options.Password.reset();
    }
    if (Options.Password && Options.Username.empty()) {
        throw TOptionProblem{"a password needs a user name: --username or mqtt://NAME@HOST"};
    }
}
