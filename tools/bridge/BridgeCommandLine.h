#pragma once

#include "BridgeOptions.h"

#include <string>

// The bridge's options, from the command line and from a configuration file of
// "key = value" lines whose keys are the long options' names (what the service reads:
// /etc/rxp4417/bridge-NAME.conf). The command line wins over the file.
class TBridgeCommandLine {
public:
    enum class TAction { Run, Help, Version, Fail };

    struct TResult {
        TAction Action = TAction::Fail;
        TBridgeOptions Options;
        std::string Problem; // for Fail: what is wrong, in one line
    };

    // Parses Argv (Argv[0] the program), reads the configuration file it names and the
    // password (from --password-file or the environment variable RXP4417_MQTT_PASSWORD).
    static TResult Parse(int Argc, const char* const* Argv);
};
