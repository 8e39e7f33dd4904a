#include "BridgeCommandLine.h"

#include "HomeAssistantDiscovery.h"
#include "PanelTopics.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <getopt.h>
#include <map>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* PasswordVariable = "RXP4417_MQTT_PASSWORD";
constexpr double MaxSilenceSeconds = 86400;
constexpr std::size_t MaxPanelIdLength = 64;

constexpr const char* HelpBody = R"(
Publishes an RXP4417 alarm panel on an MQTT broker, for Home Assistant and
anything else that speaks MQTT: every item the monitor window shows, the
panel's event timeline and the health of the line, under PREFIX/ID/. Runs until
stopped (Ctrl+C, SIGTERM, SIGHUP), opening the line again and reconnecting to
the broker by itself. Only listens: nothing is ever sent to the panel.

The line:
  --port DEVICE         the panel's serial port (19200 bit/s, 8N1); a DEVICE
                        without a "/" is taken from /dev
  --tcp HOST:PORT       the line from a raw TCP serial server instead (ser2net,
                        a Wi-Fi serial adapter)
  --silence SECONDS     the panel is offline after SECONDS without a frame
                        (default 5)

The broker:
  --mqtt URL            mqtt://[USER@]HOST[:PORT] (port 1883), or mqtts://...
                        for TLS (port 8883)
  --username NAME       the user name; also mqtt://NAME@HOST
  --password-file FILE  the password: the first line of FILE; otherwise the
                        environment variable RXP4417_MQTT_PASSWORD. Never on
                        the command line, where other users see it
  --cafile FILE         TLS, trusting the certificate authorities in FILE
                        (mqtts:// without it: the system's)
  --certfile FILE       with --keyfile FILE: TLS with a client certificate
  --keyfile FILE        the client certificate's key, without a passphrase
  --client-id ID        the client identifier (default rxp4417-bridge-ID)

The topics:
  --panel-id ID         the panel in the topics: letters, digits, "_" and "-"
                        (default: made from DEVICE or HOST:PORT)
  --prefix PREFIX       topics under PREFIX/ID/ (default rxp4417)
  --name NAME           the panel's name in Home Assistant (default
                        "RXP4417 ID")
  --discovery-prefix P  Home Assistant's discovery prefix (default
                        homeassistant)
  --no-discovery        publish no Home Assistant discovery

Other:
  --config FILE         options from FILE, one "key = value" a line, the keys
                        the long options' names ("no-discovery = true"); "#"
                        starts a comment; the command line wins
  -q, --quiet           log failures only
  -v, --verbose         log every attempt to open or connect, and what is
                        published
  -h, --help            print this help and exit
      --version         print the version and exit

Topics under PREFIX/ID/, retained but for event: availability ("online" while
frames arrive, "offline" otherwise, also as the broker's last will), state
(the JSON object that rxp4417-decode prints for the current frame), one per
item with the window's text (zone/N/state, zone/N/alarm, zone/N/bypass,
zone/N/voltage, trouble/N as "1" or "0", temperature, modem_state, gsm_level,
supply_voltage, time_to_end, events_in_log, activity, group/N, balance; an
empty text clears its topic), event (the timeline's lines as rxp4417-decode
--changes prints them) and link (the line's health). A frame that follows
line noise is published only once the next frame agrees with it.

Logs one line per event on standard error. Exit status: 0 when stopped; 1 when
the broker refuses the credentials or TLS fails; 2 for a bad command line,
configuration file, password file or TLS file.
)";

enum TOption {
    OptPort = 256,
    OptTcp,
    OptSilence,
    OptMqtt,
    OptUsername,
    OptPassword,
    OptPasswordFile,
    OptCaFile,
    OptCertFile,
    OptKeyFile,
    OptClientId,
    OptPanelId,
    OptPrefix,
    OptName,
    OptDiscoveryPrefix,
    OptNoDiscovery,
    OptConfig,
    OptQuiet,
    OptVerbose,
    OptHelp,
    OptVersion,
};

struct TOptionName {
    TOption Option;
    const char* Name;
    bool TakesValue;
};

// Every option and whether it takes a value; the configuration file takes the same names.
constexpr TOptionName OptionNames[] = {
    {OptPort, "port", true},
    {OptTcp, "tcp", true},
    {OptSilence, "silence", true},
    {OptMqtt, "mqtt", true},
    {OptUsername, "username", true},
    {OptPassword, "password", true},
    {OptPasswordFile, "password-file", true},
    {OptCaFile, "cafile", true},
    {OptCertFile, "certfile", true},
    {OptKeyFile, "keyfile", true},
    {OptClientId, "client-id", true},
    {OptPanelId, "panel-id", true},
    {OptPrefix, "prefix", true},
    {OptName, "name", true},
    {OptDiscoveryPrefix, "discovery-prefix", true},
    {OptNoDiscovery, "no-discovery", false},
    {OptConfig, "config", true},
    {OptQuiet, "quiet", false},
    {OptVerbose, "verbose", false},
    {OptHelp, "help", false},
    {OptVersion, "version", false},
};

const TOptionName* FindOption(std::string_view Name) {
    for (const TOptionName& option : OptionNames) {
        if (Name == option.Name) {
            return &option;
        }
    }
    return nullptr;
}

const TOptionName& OptionOf(TOption Option) {
    for (const TOptionName& option : OptionNames) {
        if (option.Option == Option) {
            return option;
        }
    }
    return OptionNames[0];
}

struct TFailure {
    std::string Problem;
};

// A value given for an option: where it came from, for the messages.
struct TGiven {
    std::string Value;
    std::string Where; // "" for the command line, "FILE:LINE: " for the file
};

std::optional<int> ParsePort(std::string_view Text) {
    int port = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), port);
    if (error != std::errc() || end != Text.data() + Text.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// HOST[:PORT], the host possibly an IPv6 address in brackets.
bool SplitHostPort(std::string_view Text, std::string& Host, int& Port, bool PortRequired) {
    std::string_view rest;
    if (Text.starts_with('[')) {
        const std::size_t close = Text.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        Host = std::string(Text.substr(1, close - 1));
        rest = Text.substr(close + 1);
    } else {
        const std::size_t colon = Text.rfind(':');
        Host = std::string(Text.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : Text.substr(colon);
    }
    if (Host.empty() || Host.find_first_of("/?#@[] ") != std::string::npos) {
        return false;
    }
    if (rest.empty()) {
        return !PortRequired;
    }
    if (!rest.starts_with(':')) {
        return false;
    }
    const std::optional<int> port = ParsePort(rest.substr(1));
    if (!port) {
        return false;
    }
    Port = *port;
    return true;
}

// What a message may repeat of the URL: none of it when it has an "@", before which a
// password given by mistake would stand.
std::string ShownUrl(const std::string& Url) {
    return Url.find('@') == std::string::npos ? " '" + Url + "'" : std::string();
}

// What the last --mqtt said, which a later one replaces whole.
struct TUrlGiven {
    bool Tls = false;
    bool Username = false; // the user name is the URL's, not --username's
};

void ParseMqttUrl(const std::string& Url, TBridgeOptions& Options, TUrlGiven& Given) {
    const std::size_t scheme = Url.find("://");
    std::string_view rest = scheme == std::string::npos ? std::string_view(Url)
                                                        : std::string_view(Url).substr(scheme + 3);
    if (rest.ends_with('/')) {
        rest.remove_suffix(1);
    }
    // Before anything else, so that no message about the rest repeats a password.
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos && rest.substr(0, at).find(':') != std::string_view::npos) {
        throw TFailure{"a password does not belong in the URL, where other users see it: "
                       "use --password-file or " +
                       std::string(PasswordVariable)};
    }
    const std::string_view name =
        scheme == std::string::npos ? std::string_view() : std::string_view(Url).substr(0, scheme);
    if (name != "mqtt" && name != "mqtts") {
        throw TFailure{"invalid --mqtt" + ShownUrl(Url) +
                       ": give mqtt://HOST[:PORT] or mqtts://..."};
    }
    if (at != std::string_view::npos) {
        const std::string_view user = rest.substr(0, at);
        if (user.empty()) {
            throw TFailure{"invalid --mqtt: an empty user name before '@'"};
        }
        Options.Username = std::string(user);
        Given.Username = true;
        rest = rest.substr(at + 1);
    } else if (Given.Username) {
        Options.Username.clear();
        Given.Username = false;
    }
    Options.MqttPort = 0;
    if (!SplitHostPort(rest, Options.MqttHost, Options.MqttPort, false)) {
        throw TFailure{"invalid --mqtt" + ShownUrl(Url) + ": give mqtt://[USER@]HOST[:PORT]"};
    }
    Given.Tls = name == "mqtts";
}

// A topic level or prefix: MQTT's wildcards would make the topics unusable.
void CheckPrefix(const std::string& Option, const std::string& Value) {
    if (Value.empty() || Value.find_first_of("+#") != std::string::npos || Value.front() == '/' ||
        Value.back() == '/') {
        throw TFailure{"invalid --" + Option + " '" + Value +
                       "': give topic levels without \"+\", \"#\" or an outer \"/\""};
    }
}

bool IsIdCharacter(char Character) {
    return (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z') ||
           (Character >= '0' && Character <= '9') || Character == '_' || Character == '-';
}

// The default panel id: the device's file name or the server's host and port, every
// character that may not stand in an id made "_".
std::string IdFrom(const std::string& Source) {
    std::string id = Source.substr(Source.find_last_of('/') + 1);
    std::replace_if(
        id.begin(), id.end(), [](char C) { return !IsIdCharacter(C); }, '_');
    if (id.size() > MaxPanelIdLength) {
        id.resize(MaxPanelIdLength);
    }
    return id.empty() ? "panel" : id;
}

bool ParseFlag(const std::string& Value) {
    if (Value == "true" || Value.empty()) {
        return true;
    }
    if (Value == "false") {
        return false;
    }
    throw TFailure{"give true or false, not '" + Value + "'"};
}

void Apply(TOption Option, const std::string& Value, TBridgeOptions& Options, TUrlGiven& Url) {
    switch (Option) {
    case OptPort:
        if (Value.empty()) {
            throw TFailure{"--port needs a device"};
        }
        Options.Port = Value;
        break;
    case OptTcp:
        if (!SplitHostPort(Value, Options.TcpHost, Options.TcpPort, true)) {
            throw TFailure{"invalid --tcp '" + Value + "': give HOST:PORT"};
        }
        break;
    case OptSilence: {
        char* end = nullptr;
        errno = 0;
        const double seconds = std::strtod(Value.c_str(), &end);
        if (Value.empty() || *end != '\0' || errno != 0 || !std::isfinite(seconds) ||
            seconds <= 0 || seconds > MaxSilenceSeconds) {
            throw TFailure{"invalid --silence '" + Value +
                           "': give seconds above 0, at most 86400"};
        }
        Options.SilenceSeconds = seconds;
        break;
    }
    case OptMqtt:
        ParseMqttUrl(Value, Options, Url);
        break;
    case OptUsername:
        if (Value.empty()) {
            throw TFailure{"--username needs a name"};
        }
        Options.Username = Value;
        Url.Username = false;
        break;
    case OptPassword:
        throw TFailure{"a password is never given as an option (other users see the command "
                       "line): use --password-file or " +
                       std::string(PasswordVariable)};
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
            throw TFailure{"--client-id needs an identifier"};
        }
        Options.ClientId = Value;
        break;
    case OptPanelId:
        if (Value.empty() || Value.size() > MaxPanelIdLength ||
            !std::all_of(Value.begin(), Value.end(), IsIdCharacter)) {
            throw TFailure{"invalid --panel-id '" + Value +
                           "': give up to 64 letters, digits, \"_\" or \"-\""};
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
    case OptConfig:
    case OptHelp:
    case OptVersion:
        break;
    }
}

std::string Trimmed(std::string_view Text) {
    const std::size_t first = Text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = Text.find_last_not_of(" \t\r");
    return std::string(Text.substr(first, last - first + 1));
}

// The options of a configuration file, in the order given.
std::vector<std::pair<TOption, TGiven>> ReadConfig(const std::string& File) {
    std::ifstream input(File);
    if (!input) {
        throw TFailure{"cannot read the configuration file " + File + ": " + std::strerror(errno)};
    }
    std::vector<std::pair<TOption, TGiven>> given;
    std::string line;
    for (int number = 1; std::getline(input, line); ++number) {
        const std::string where = File + ":" + std::to_string(number) + ": ";
        const std::string text = Trimmed(line);
        if (text.empty() || text.starts_with('#')) {
            continue;
        }
        const std::size_t equals = text.find('=');
        const std::string key = Trimmed(std::string_view(text).substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : Trimmed(text.substr(equals + 1));
        const TOptionName* option = FindOption(key);
        if (option == nullptr || option->Option == OptConfig || option->Option == OptHelp ||
            option->Option == OptVersion) {
            throw TFailure{where + "unknown key '" + key + "'"};
        }
        if (option->TakesValue && equals == std::string::npos) {
            throw TFailure{where + key + " needs a value: " + key + " = ..."};
        }
        given.push_back({option->Option, {value, where}});
    }
    if (input.bad()) {
        throw TFailure{"cannot read the configuration file " + File + ": " + std::strerror(errno)};
    }
    return given;
}

std::string ReadPassword(const std::string& File) {
    std::ifstream input(File);
    std::string password;
    if (!input || (!std::getline(input, password) && !input.eof())) {
        throw TFailure{"cannot read the password file " + File + ": " + std::strerror(errno)};
    }
    if (password.ends_with('\r')) {
        password.pop_back();
    }
    return password;
}

// A TLS file the broker's connection reads: one that cannot be read is a configuration that
// no retry mends.
void CheckReadable(const char* Option, const std::string& File) {
    if (File.empty()) {
        return;
    }
    const int descriptor = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
    char byte = 0;
    if (descriptor < 0 || ::read(descriptor, &byte, 1) < 0) {
        const int error = errno;
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        throw TFailure{std::string("cannot read --") + Option + " " + File + ": " +
                       std::strerror(error)};
    }
    ::close(descriptor);
}

// Text that goes to the broker: the library refuses what is not UTF-8 (a configuration file
// written in another encoding) on every request, which no retry mends. The text itself is not
// repeated, as it would not show.
void CheckUtf8(const std::string& Option, const std::string& Value) {
    if (mosquitto_validate_utf8(Value.c_str(), static_cast<int>(Value.size())) ==
        MOSQ_ERR_MALFORMED_UTF8) {
        throw TFailure{"invalid --" + Option +
                       ": not UTF-8 text (is the configuration file in another encoding?)"};
    }
}

// A topic the bridge publishes on, as the library will check it.
void CheckTopic(const std::string& Option, const std::string& Topic) {
    if (mosquitto_pub_topic_check(Topic.c_str()) != MOSQ_ERR_SUCCESS) {
        throw TFailure{"invalid --" + Option + ": MQTT refuses the topics it makes (too long?)"};
    }
}

void Complete(TBridgeOptions& Options, const TUrlGiven& Url) {
    if (Options.Port.empty() == Options.TcpHost.empty()) {
        throw TFailure{Options.Port.empty()
                           ? "give the panel's line: --port DEVICE or --tcp HOST:PORT"
                           : "give one line only: --port or --tcp"};
    }
    if (Options.MqttHost.empty()) {
        throw TFailure{"give the broker: --mqtt mqtt://HOST[:PORT]"};
    }
    // A CA file asks for TLS too, whatever the URL's scheme.
    Options.Tls = Url.Tls || !Options.CaFile.empty();
    if (Options.CertFile.empty() != Options.KeyFile.empty()) {
        throw TFailure{"a client certificate needs both --certfile and --keyfile"};
    }
    if (!Options.CertFile.empty() && !Options.Tls) {
        throw TFailure{"a client certificate needs TLS: mqtts:// or --cafile"};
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
    CheckUtf8("prefix", Options.Prefix);
    CheckUtf8("discovery-prefix", Options.DiscoveryPrefix);
    CheckUtf8("panel-id", Options.PanelId);
    CheckUtf8("client-id", Options.ClientId);
    CheckUtf8("username", Options.Username);
    CheckTopic("prefix", TPanelTopics(Options.Prefix, Options.PanelId).State());
    CheckTopic("discovery-prefix", THomeAssistantDiscovery::StatusTopic(Options.DiscoveryPrefix));
    if (!Options.PasswordFile.empty()) {
        Options.Password = ReadPassword(Options.PasswordFile);
    } else if (const char* password = std::getenv(PasswordVariable)) {
        Options.Password = password;
    }
    // Nothing started from here needs it.
    unsetenv(PasswordVariable);
    if (Options.Password && Options.Password->empty()) {
        Options.Password.reset();
    }
    if (Options.Password && Options.Username.empty()) {
        throw TFailure{"a password needs a user name: --username or mqtt://NAME@HOST"};
    }
}

} // namespace

TBridgeCommandLine::TResult TBridgeCommandLine::Parse(int Argc, char* const* Argv) {
    std::vector<option> longOptions;
    for (const TOptionName& name : OptionNames) {
        longOptions.push_back(
            {name.Name, name.TakesValue ? required_argument : no_argument, nullptr, name.Option});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    TResult result;
    std::vector<std::pair<TOption, TGiven>> commandLine;
    std::string config;
    opterr = 0; // the messages are ours, on one line
    optind = 0; // GNU getopt starts afresh, should it have been used before
    int choice;
    while ((choice = getopt_long(Argc, Argv, ":hqv", longOptions.data(), nullptr)) != -1) {
        const char* given = Argv[optind - 1];
        switch (choice) {
        case 'h':
        case OptHelp:
            result.Action = TAction::Help;
            return result;
        case OptVersion:
            result.Action = TAction::Version;
            return result;
        case 'q':
            commandLine.push_back({OptQuiet, {}});
            break;
        case 'v':
            commandLine.push_back({OptVerbose, {}});
            break;
        case OptConfig:
            config = optarg;
            break;
        case ':':
            result.Problem = std::string("option '") + given + "' needs a value";
            return result;
        case '?':
            if (optopt >= OptPort) {
                result.Problem = std::string("option '--") +
                                 OptionOf(static_cast<TOption>(optopt)).Name + "' takes no value";
            } else if (optopt != 0) {
                result.Problem = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
            } else {
                result.Problem = std::string("unknown option '") + given + "'";
            }
            return result;
        default:
            commandLine.push_back(
                {static_cast<TOption>(choice),
                 {OptionOf(static_cast<TOption>(choice)).TakesValue ? optarg : "", ""}});
            break;
        }
    }
    if (optind < Argc) {
        result.Problem = std::string("unexpected argument '") + Argv[optind] + "'";
        return result;
    }

    try {
        std::vector<std::pair<TOption, TGiven>> given;
        if (!config.empty()) {
            given = ReadConfig(config);
        }
        // A line on the command line replaces the file's, whichever of --port and --tcp
        // each gives.
        const auto isLine = [](const std::pair<TOption, TGiven>& Given) {
            return Given.first == OptPort || Given.first == OptTcp;
        };
        if (std::any_of(commandLine.begin(), commandLine.end(), isLine)) {
            std::erase_if(given, isLine);
        }
        // The command line comes last, so that it wins.
        given.insert(given.end(), commandLine.begin(), commandLine.end());
        TUrlGiven url;
        bool quiet = false;
        bool verbose = false;
        for (const auto& [option, value] : given) {
            try {
                Apply(option, value.Value, result.Options, url);
            } catch (const TFailure& Failure) {
                throw TFailure{value.Where + Failure.Problem};
            }
            quiet = quiet || (option == OptQuiet && value.Where.empty());
            verbose = verbose || (option == OptVerbose && value.Where.empty());
        }
        if (quiet && verbose) {
            throw TFailure{"give --quiet or --verbose, not both"};
        }
        Complete(result.Options, url);
    } catch (const TFailure& Failure) {
        result.Problem = Failure.Problem;
        return result;
    }
    result.Action = TAction::Run;
    return result;
}

std::string TBridgeCommandLine::Help(const std::string& ProgramName) {
    return "Usage: " + ProgramName + " --port DEVICE --mqtt URL [OPTION]...\n" +
           "  or:  " + ProgramName + " --tcp HOST:PORT --mqtt URL [OPTION]...\n" + (HelpBody + 1);
}
