// The bridge's options from the command line, the configuration file and the password's
// sources, parsed without running anything.

#include "BridgeCommandLine.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr const char* PasswordVariable = "RXP4417_MQTT_PASSWORD";

TBridgeCommandLine::TResult Parse(std::vector<std::string> Arguments) {
    Arguments.insert(Arguments.begin(), "rxp4417-bridge");
    std::vector<char*> argv;
    for (std::string& argument : Arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return TBridgeCommandLine::Parse(static_cast<int>(Arguments.size()), argv.data());
}

TBridgeOptions Complete(const std::vector<std::string>& Arguments) {
    const TBridgeCommandLine::TResult result = Parse(Arguments);
    EXPECT_EQ(result.Action, TBridgeCommandLine::TAction::Run) << result.Problem;
    return result.Options;
}

class BridgeOptions : public testing::Test {
protected:
    void SetUp() override { unsetenv(PasswordVariable); }
    void TearDown() override { unsetenv(PasswordVariable); }

    TTempDir Dir;
};

TEST_F(BridgeOptions, TheLineTheBrokerAndTheNamesTheyGive) {
    const TBridgeOptions serial = Complete(
        {"--port", "ttyUSB0", "--mqtt", "mqtt://bridge@broker.lan:1884", "--panel-id", "hall"});
    EXPECT_EQ(serial.Port, "ttyUSB0");
    EXPECT_EQ(serial.MqttHost, "broker.lan");
    EXPECT_EQ(serial.BrokerPort(), 1884);
    EXPECT_EQ(serial.Username, "bridge");
    EXPECT_FALSE(serial.Tls);
    EXPECT_EQ(serial.Name, "RXP4417 hall");
    EXPECT_EQ(serial.ClientId, "rxp4417-bridge-hall");
    EXPECT_EQ(serial.Prefix, "rxp4417");
    EXPECT_TRUE(serial.Discovery);
    EXPECT_FALSE(serial.Password);

    const TBridgeOptions tcp = Complete({"--tcp", "10.0.0.5:4001", "--mqtt", "mqtts://broker"});
    EXPECT_EQ(tcp.TcpHost, "10.0.0.5");
    EXPECT_EQ(tcp.TcpPort, 4001);
    EXPECT_TRUE(tcp.Tls);
    EXPECT_EQ(tcp.BrokerPort(), 8883);
    EXPECT_EQ(tcp.PanelId, "10_0_0_5_4001") << "made from the server";

    const std::string ca = Dir.Write("ca.pem", "a certificate\n");
    const TBridgeOptions byId = Complete({"--port", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                          "--mqtt", "mqtt://[::1]", "--cafile", ca});
    EXPECT_EQ(byId.PanelId, "usb-FTDI_FT232R-if00-port0") << "made from the device";
    EXPECT_EQ(byId.MqttHost, "::1");
    EXPECT_TRUE(byId.Tls) << "a CA file asks for TLS";
}

TEST_F(BridgeOptions, TheConfigurationFileGivesTheSameKeysAndTheCommandLineWins) {
    const std::string config = Dir.Write("bridge-hall.conf", "# the hall\n"
                                                             "\n"
                                                             "port = /dev/ttyS1\n"
                                                             "  mqtt=mqtt://broker\n"
                                                             "name = Hall, the big one \n"
                                                             "no-discovery = true\n"
                                                             "silence = 2.5\r\n"
                                                             "quiet\n"
                                                             "zone-name-3 = Front door\n"
                                                             "group-name-2 = Склад\n");
    const TBridgeOptions options =
        Complete({"--config", config, "--port", "/dev/ttyUSB1", "--panel-id", "hall"});
    EXPECT_EQ(options.Port, "/dev/ttyUSB1");
    EXPECT_EQ(options.MqttHost, "broker");
    EXPECT_EQ(options.Name, "Hall, the big one");
    EXPECT_FALSE(options.Discovery);
    EXPECT_DOUBLE_EQ(options.SilenceSeconds, 2.5);
    EXPECT_EQ(options.LogLevel, TBridgeOptions::TLogLevel::Quiet);
    EXPECT_EQ(options.Names.Zones, (std::array<std::string, 6>{"Zone 1", "Zone 2", "Front door",
                                                               "Zone 4", "Zone 5", "Zone 6"}));
    EXPECT_EQ(options.Names.Groups, (std::array<std::string, 2>{"Group 1", "Склад"}));
    EXPECT_EQ(Complete({"--config", config, "-v"}).LogLevel, TBridgeOptions::TLogLevel::Verbose);
}

TEST_F(BridgeOptions, AnOptionOnTheCommandLineReplacesWhatTheFileSaidOfTheSameThing) {
    const std::string ca = Dir.Write("ca.pem", "a certificate\n");
    const struct {
        std::string File;
        std::vector<std::string> Arguments;
        std::string Port;
        std::string TcpHost;
        std::string MqttHost;
        int BrokerPort;
        bool Tls;
        std::string Username;
    } cases[] = {
        {"tcp = 10.0.0.5:4001\nmqtt = mqtts://u@b:1884\n",
         {"--port", "/dev/ttyUSB1", "--mqtt", "mqtt://c"},
         "/dev/ttyUSB1",
         "",
         "c",
         1883,
         false,
         ""},
        {"port = /dev/ttyS1\nmqtt = mqtt://b\ncafile = " + ca + "\n",
         {"--tcp", "h:1", "--mqtt", "mqtt://c:1884"},
         "",
         "h",
         "c",
         1884,
         true,
         ""},
        {"port = /dev/ttyS1\nusername = x\nmqtt = mqtts://b:1884\n",
         {"--mqtt", "mqtt://c"},
         "/dev/ttyS1",
         "",
         "c",
         1883,
         false,
         "x"},
        {"port = /dev/ttyS1\nmqtt = mqtt://u@b\n",
         {"--mqtt", "mqtts://c", "--username", "x"},
         "/dev/ttyS1",
         "",
         "c",
         8883,
         true,
         "x"},
    };
    for (const auto& row : cases) {
        std::vector<std::string> arguments = {"--config", Dir.Write("bridge.conf", row.File)};
        arguments.insert(arguments.end(), row.Arguments.begin(), row.Arguments.end());
        const TBridgeOptions options = Complete(arguments);
        EXPECT_EQ(options.Port, row.Port) << row.File;
        EXPECT_EQ(options.TcpHost, row.TcpHost) << row.File;
        EXPECT_EQ(options.MqttHost, row.MqttHost) << row.File;
        EXPECT_EQ(options.BrokerPort(), row.BrokerPort) << row.File;
        EXPECT_EQ(options.Tls, row.Tls) << row.File;
        EXPECT_EQ(options.Username, row.Username) << row.File;
    }
}

TEST_F(BridgeOptions, ThePasswordComesFromItsFileOrTheEnvironmentOnly) {
    const std::string file = Dir.Write("password", "s3cret word\r\nsecond line\n");
    EXPECT_EQ(Complete({"--port", "p", "--mqtt", "mqtt://u@b", "--password-file", file}).Password,
              "s3cret word");
    setenv(PasswordVariable, "from the environment", 1);
    EXPECT_EQ(Complete({"--port", "p", "--mqtt", "mqtt://u@b"}).Password, "from the environment");
    EXPECT_EQ(std::getenv(PasswordVariable), nullptr) << "passed on to nothing started later";
    const std::string empty = Dir.Write("empty", "");
    EXPECT_FALSE(
        Complete({"--port", "p", "--mqtt", "mqtt://u@b", "--password-file", empty}).Password)
        << "an empty file for a broker without passwords";
}

TEST_F(BridgeOptions, APasswordFileOthersMayReadIsWarnedOf) {
    const std::string file = Dir.Write("password", "s3cret\n");
    const std::vector<std::string> arguments = {"--port",          "p", "--mqtt", "mqtt://u@b",
                                                "--password-file", file};
    const struct {
        mode_t Mode;
        std::vector<std::string> Warnings;
    } cases[] = {
        {0600, {}},
        {0400, {}},
        {0640,
         {"warning: other users can read the password file " + file + " (mode 0640): chmod 0600 " +
          file}},
        {0604,
         {"warning: other users can read the password file " + file + " (mode 0604): chmod 0600 " +
          file}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Mode);
        ASSERT_EQ(::chmod(file.c_str(), row.Mode), 0);
        const TBridgeOptions options = Complete(arguments);
        EXPECT_EQ(options.Password, "s3cret");
        EXPECT_EQ(options.Warnings, row.Warnings);
    }
}

TEST_F(BridgeOptions, MistakesSayWhatIsWrong) {
    const std::string unknownKey = Dir.Write("unknown.conf", "port = p\ncolour = red\n");
    const std::string passwordKey = Dir.Write("password.conf", "password = secret\n");
    const std::string password = Dir.Write("password", "secret\n");
    const std::string passwordUrl = Dir.Write("url.conf", "mqtt = bridge:S3cret@broker\n");
    const std::string inUrl = "a password does not belong in the URL, where other users see it: "
                              "use --password-file or RXP4417_MQTT_PASSWORD";
    const std::string cp1251 =
        Dir.Write("cp1251.conf", "port = p\nmqtt = mqtt://b\nprefix = \xe4\xee\xec\n");
    const std::string notUtf8 = "not UTF-8 text (is the configuration file in another encoding?)";
    const struct {
        std::vector<std::string> Arguments;
        std::string Problem;
    } cases[] = {
        {{"--mqtt", "mqtt://b"}, "give the panel's line: --port DEVICE or --tcp HOST:PORT"},
        {{"--port", "p", "--tcp", "h:1", "--mqtt", "mqtt://b"},
         "give one line only: --port or --tcp"},
        {{"--port", "p"}, "give the broker: --mqtt mqtt://HOST[:PORT]"},
        {{"--port", "p", "--mqtt", "mqtt://b:0"},
         "invalid --mqtt 'mqtt://b:0': give mqtt://[USER@]HOST[:PORT]"},
        {{"--port", "p", "--mqtt", "mqtt://@b"}, "invalid --mqtt: an empty user name before '@'"},
        {{"--port", "p", "--mqtt", "bridge:S3cret@broker"}, inUrl},
        {{"--port", "p", "--mqtt", "mqttx://bridge:S3cret@broker"}, inUrl},
        {{"--port", "p", "--mqtt", "mqtt://bridge:S3c@ret@broker:0"}, inUrl},
        {{"--port", "p", "--mqtt", "mqtts://S3cret@broker:0"},
         "invalid --mqtt: give mqtt://[USER@]HOST[:PORT]"},
        {{"--port", "p", "--mqtt", "S3cret@broker"},
         "invalid --mqtt: give mqtt://HOST[:PORT] or mqtts://..."},
        {{"--config", passwordUrl}, passwordUrl + ":1: " + inUrl},
        {{"--tcp", "host", "--mqtt", "mqtt://b"}, "invalid --tcp 'host': give HOST:PORT"},
        {{"--port", "p", "--mqtt", "mqtt://b", "--silence", "0"},
         "invalid --silence '0': give seconds above 0, at most 86400"},
        {{"--port", "p", "--mqtt", "mqtt://b", "--panel-id", "hall/1"},
         "invalid --panel-id 'hall/1': give up to 64 letters, digits, \"_\" or \"-\""},
        {{"--port", "p", "--mqtt", "mqtt://b", "--prefix", "site/#"},
         "invalid --prefix 'site/#': give topic levels without \"+\", \"#\" or an outer \"/\""},
        {{"--port", "p", "--mqtt", "mqtts://b", "--certfile", "c.pem"},
         "a client certificate needs both --certfile and --keyfile"},
        {{"--port", "p", "--mqtt", "mqtt://b", "--certfile", "c.pem", "--keyfile", "k.pem"},
         "a client certificate needs TLS: mqtts:// or --cafile"},
        {{"--port", "p", "--mqtt", "mqtts://b", "--cafile", Dir.File("none")},
         "cannot read --cafile " + Dir.File("none") + ": No such file or directory"},
        {{"--port", "p", "--mqtt", "mqtts://b", "--cafile", Dir.File("")},
         "--cafile " + Dir.File("") + " is a directory, not a regular file"},
        {{"--port", "p", "--mqtt", "mqtts://b", "--certfile", Dir.File("none"), "--keyfile",
          password},
         "cannot read --certfile " + Dir.File("none") + ": No such file or directory"},
        {{"--port", "p", "--mqtt", "mqtts://b", "--certfile", password, "--keyfile",
          Dir.File("none")},
         "cannot read --keyfile " + Dir.File("none") + ": No such file or directory"},
        {{"--config", cp1251}, "invalid --prefix '\\xe4\\xee\\xec': " + notUtf8},
        {{"--port", "p", "--mqtt", "mqtt://b", "--prefix", std::string(70'000, 'a')},
         "invalid --prefix: MQTT refuses the topics it makes (too long?)"},
        {{"--port", "p", "--mqtt", "mqtt://b", "--discovery-prefix", "caf\xe9"},
         "invalid --discovery-prefix 'caf\\xe9': " + notUtf8},
        {{"--port", "p", "--mqtt", "mqtt://b", "--client-id", "caf\xe9"},
         "invalid --client-id 'caf\\xe9': " + notUtf8},
        {{"--port", "p", "--mqtt", "mqtt://caf\xe9@b"},
         "invalid --username 'caf\\xe9': " + notUtf8},
        {{"--port", "p", "--mqtt", "mqtt://b", "--name", "Salle \xe0 manger"},
         "invalid --name 'Salle \\xe0 manger': " + notUtf8},
        {{"--port", "p", "--mqtt", "mqtt://b", "-q", "-v"}, "give --quiet or --verbose, not both"},
        {{"--port", "p", "--mqtt", "mqtt://b", "--zone-name-6", ""}, "--zone-name-6 needs a name"},
        {{"--port", "p", "--mqtt", "mqtt://b", "--group-name-1", "\xe0"},
         "invalid --group-name-1 '\\xe0': " + notUtf8},
        {{"--zone-name-7", "x"}, "unknown option '--zone-name-7'"},
        {{"--port", "p", "--mqtt", "mqtt://b", "--password-file", password},
         "a password needs a user name: --username or mqtt://NAME@HOST"},
        {{"--port", "p", "--mqtt", "mqtt://u@b", "--password-file", Dir.File("none")},
         "cannot read the password file " + Dir.File("none") + ": No such file or directory"},
        {{"--config", Dir.File("none")},
         "cannot read the configuration file " + Dir.File("none") + ": No such file or directory"},
        {{"--config", unknownKey}, unknownKey + ":2: unknown key 'colour'"},
        {{"--config", passwordKey},
         passwordKey + ":1: a password is never given as an option (other users see the command "
                       "line): use --password-file or RXP4417_MQTT_PASSWORD"},
        {{"--no-discovery=yes"}, "option '--no-discovery' takes no value"},
        {{"-x"}, "unknown option '-x'"},
        {{"--port", "p", "--mqtt", "mqtt://b", "extra"}, "unexpected argument 'extra'"},
    };
    for (const auto& row : cases) {
        const TBridgeCommandLine::TResult result = Parse(row.Arguments);
        EXPECT_EQ(result.Action, TBridgeCommandLine::TAction::Fail) << row.Problem;
        EXPECT_EQ(result.Problem, row.Problem);
        EXPECT_EQ(result.Problem.find("S3c"), std::string::npos) << "no part of a password";
    }
}

// What a configuration file holds, as an editor may leave it or a mistake may make it.
struct TFileCase {
    std::string Name;
    std::string Text;
    int Line = 0;        // of the mistake; 0 for one of the options as a whole
    std::string Problem; // "": the file is read
};

TEST_F(BridgeOptions, AConfigurationFileIsReadAsWrittenAndItsMistakesAreSaidInALine) {
    const std::string line = "port = p\nmqtt = mqtt://b\n";
    const std::string flood(1'000'000, 'k'); // within the file's limit
    const TFileCase cases[] = {
        {.Name = "a UTF-8 byte-order mark before the first key",
         .Text = "\xEF\xBB\xBFport = p\nmqtt = mqtt://b\nname = Зал\n",
         .Problem = ""},
        {.Name = "the last line without its line end",
         .Text = "port = p\nmqtt = mqtt://b",
         .Problem = ""},
        {.Name = "a key given twice",
         .Text = line + "# the hall\nport = q\n",
         .Line = 4,
         .Problem = "port is given twice, on lines 1 and 4"},
        {.Name = "a flag given twice",
         .Text = line + "quiet\nquiet = true\n",
         .Line = 4,
         .Problem = "quiet is given twice, on lines 3 and 4"},
        {.Name = "a key of a million bytes",
         .Text = line + flood + " = 1\n",
         .Line = 3,
         .Problem = "unknown key '" + std::string(60, 'k') + "…' (1000000 bytes)"},
        {.Name = "control characters and bytes that are not UTF-8 in a key",
         .Text = line + "po\x01rt\x1b[2J\xff = p\n",
         .Line = 3,
         .Problem = "unknown key 'po\\x01rt\\x1b[2J\\xff'"},
        {.Name = "a quote and a backslash in a value",
         .Text = "tcp = it's\\me\nmqtt = mqtt://b\n",
         .Line = 1,
         .Problem = "invalid --tcp 'it\\'s\\\\me': give HOST:PORT"},
        {.Name = "a name that is not UTF-8",
         .Text = line + "name = \xc7\xe0\xeb\n",
         .Problem = "invalid --name '\\xc7\\xe0\\xeb': not UTF-8 text (is the configuration "
                    "file in another encoding?)"},
    };
    for (const TFileCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const std::string file = Dir.Write("bridge.conf", row.Text);
        const TBridgeCommandLine::TResult result = Parse({"--config", file});
        if (row.Problem.empty()) {
            EXPECT_EQ(result.Action, TBridgeCommandLine::TAction::Run) << result.Problem;
            EXPECT_EQ(result.Options.Port, "p");
            continue;
        }
        EXPECT_EQ(result.Action, TBridgeCommandLine::TAction::Fail);
        EXPECT_EQ(result.Problem,
                  (row.Line == 0 ? "" : file + ":" + std::to_string(row.Line) + ": ") +
                      row.Problem);
        EXPECT_LT(result.Problem.size(), 400u);
    }
    const std::string bom = Dir.Write("bom.conf", "\xEF\xBB\xBFname = Зал\n" + line);
    EXPECT_EQ(Complete({"--config", bom}).Name, "Зал") << "the mark is no part of the key";
}

} // namespace
