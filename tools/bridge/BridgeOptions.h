#pragma once

#include "PanelNames.h"

#include <optional>
#include <string>
#include <vector>

// What one bridge run is told to do: the panel's line, the broker, the topics.
struct TBridgeOptions {
    enum class TLogLevel { Quiet, Normal, Verbose };

    // The line: a serial device (Port), or a raw TCP serial server (TcpHost, TcpPort).
    std::string Port;
    std::string TcpHost;
    int TcpPort = 0;

    // The broker.
    std::string MqttHost;
    int MqttPort = 0; // 0: the standard port, 1883 or 8883 with TLS
    bool Tls = false;
    std::string Username;
    std::string PasswordFile;
    std::string CaFile; // empty with TLS: the system's certificate authorities
    std::string CertFile;
    std::string KeyFile;
    std::string ClientId; // empty: "rxp4417-bridge-" and the panel's id

    // The topics.
    std::string PanelId;
    std::string Name;         // the panel's name in Home Assistant
    std::string Manufacturer; // its maker's, there; empty: not said
    std::string Prefix = "rxp4417";
    std::string DiscoveryPrefix = "homeassistant";
    bool Discovery = true;
    // "Zone N" and "Group N" once complete, where not named.
    TPanelNames Names;

    // Seconds without a frame after which the panel is offline.
    double SilenceSeconds = 5;
    TLogLevel LogLevel = TLogLevel::Normal;

    // Read from PasswordFile or the environment, never from the command line.
    std::optional<std::string> Password;
    // What the run is to warn of at its start, once (a password file others may read).
    std::vector<std::string> Warnings;

    int BrokerPort() const { return MqttPort != 0 ? MqttPort : Tls ? 8883 : 1883; }
};
