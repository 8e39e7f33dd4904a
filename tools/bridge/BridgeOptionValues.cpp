#include "BridgeOptionValues.h"

#include "HostPort.h"
#include "PasswordFile.h"
#include "QuotedText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double MaxSilenceSeconds = 86400;

// A topic level or prefix: MQTT's wildcards would make the topics unusable.
void CheckPrefix(const std::string& Option, const std::string& Value) {
    if (Value.empty() || Value.find_first_of("+#") != std::string::npos || Value.front() == '/' ||
        Value.back() == '/') {
        throw TOptionProblem{"invalid --" + Option + " " + TQuotedText::Of(Value) +
                             ": give topic levels without \"+\", \"#\" or an outer \"/\""};
    }
}

bool ParseFlag(const std::string& Value) {
    if (Value == "true" || Value.empty()) {
        return true;
    }
    if (Value == "false") {
        return false;
    }
    throw TOptionProblem{"give true or false, not " + TQuotedText::Of(Value)};
}

} // namespace

bool TBridgeOptionValues::IsIdCharacter(char Character) {
    return (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z') ||
           (Character >= '0' && Character <= '9') || Character == '_' || Character == '-';
}

void TBridgeOptionValues::Apply(TBridgeOption Option, const std::string& Value,
                                TBridgeOptions& Options, TBrokerUrl::TGiven& Url) {
    if (Option >= OptZoneName1 && Option <= OptGroupName2) {
        if (Value.empty()) {
            throw TOptionProblem{std::string("--") + TBridgeOptionTable::Name(Option) +
                                 " needs a name"};
        }
        if (Option <= OptZoneName6) {
            Options.Names.Zones[static_cast<std::size_t>(Option - OptZoneName1)] = Value;
        } else {
            Options.Names.Groups[static_cast<std::size_t>(Option - OptGroupName1)] = Value;
        }
        return;
    }
    switch (Option) {
    case OptPort:
        if (Value.empty()) {
            throw TOptionProblem{"--port needs a device"};
        }
        Options.Port = Value;
        break;
    case OptTcp:
        if (!THostPort::Split(Value, Options.TcpHost, Options.TcpPort, true)) {
            throw TOptionProblem{"invalid --tcp " + TQuotedText::Of(Value) + ": give HOST:PORT"};
        }
        break;
    case OptSilence: {
        char* end = nullptr;
        errno = 0;
        const double seconds = std::strtod(Value.c_str(), &end);
        if (Value.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) ||
            seconds <= 0 || seconds > MaxSilenceSeconds) {
            throw TOptionProblem{"invalid --silence " + TQuotedText::Of(Value) +
                                 ": give seconds above 0, at most 86400"};
        }
        Options.SilenceSeconds = seconds;
        break;
    }
    case OptMqtt:
        TBrokerUrl::Apply(Value, Options, Url);
        break;
    case OptUsername:
        if (Value.empty()) {
            throw TOptionProblem{"--username needs a name"};
        }
        Options.Username = Value;
        Url.Username = false;
        break;
    case OptPassword:
        throw TOptionProblem{"a password is never given as an option (other users see the "
                             "command line): use --password-file or " +
                             std::string(TPasswordFile::Variable)};
    case OptPasswordFile:
        Options.PasswordFile = Value;
        break;
    case OptCaFile:
        Options.CaFile = Value;
        break;
    case OptCertFile:
        Options.CertFile = Value;
        break;
    case OptKeyFile:
        Options.KeyFile = Value;
        break;
    case OptClientId:
        if (Value.empty()) {
            throw TOptionProblem{"--client-id needs an identifier"};
        }
        Options.ClientId = Value;
        break;
    case OptPanelId:
        if (Value.empty() || Value.size() > MaxPanelIdLength ||
            !std::all_of(Value.begin(), Value.end(), IsIdCharacter)) {
            throw TOptionProblem{"invalid --panel-id " + TQuotedText::Of(Value) +
                                 ": give up to 64 letters, digits, \"_\" or \"-\""};
        }
        Options.PanelId = Value;
        break;
    case OptPrefix:
        CheckPrefix("prefix", Value);
        Options.Prefix = Value;
        break;
    case OptName:
        Options.Name = Value;
        break;
    case OptManufacturer:
        Options.Manufacturer = Value;
        break;
    case OptDiscoveryPrefix:
        CheckPrefix("discovery-prefix", Value);
        Options.DiscoveryPrefix = Value;
        break;
    case OptNoDiscovery:
        Options.Discovery = !ParseFlag(Value);
        break;
    case OptQuiet:
        if (ParseFlag(Value)) {
            Options.LogLevel = TBridgeOptions::TLogLevel::Quiet;
        }
        break;
    case OptVerbose:
        if (ParseFlag(Value)) {
            Options.LogLevel = TBridgeOptions::TLogLevel::Verbose;
        }
        break;
    case OptZoneName1:
    case OptZoneName6:
    case OptGroupName1:
    case OptGroupName2:
    case OptConfig:
    case OptHelp:
    case OptVersion:
        break;
    }
}
