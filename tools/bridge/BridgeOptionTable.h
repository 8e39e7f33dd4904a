#pragma once

#include <span>
#include <string>
#include <string_view>

// Every option of the bridge, as getopt_long returns it (past the short options' characters).
enum TBridgeOption {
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
    OptManufacturer,
    OptDiscoveryPrefix,
    OptNoDiscovery,
    OptZoneName1, // up to OptZoneName1 + 5
    OptZoneName6 = OptZoneName1 + 5,
    OptGroupName1,
    OptGroupName2,
    OptConfig,
    OptQuiet,
    OptVerbose,
    OptHelp,
    OptVersion,
};

// An option's long name and whether it takes a value.
struct TOptionName {
    TBridgeOption Option;
    const char* Name;
    bool TakesValue;
};

// A value given for an option, and where: "" for the command line, "FILE:LINE: " for the
// configuration file, so that a message about it names its place.
struct TGivenOption {
    TBridgeOption Option;
    std::string Value;
    std::string Where;
};

// A mistake in the options, said in one line.
struct TOptionProblem {
    std::string Problem;
};

// The one table of the bridge's options: the command line's long options and the keys of the
// configuration file are its names, so that the file knows every option the command line does.
class TBridgeOptionTable {
public:
    static std::span<const TOptionName> Entries();
    // The option of that long name, or null.
    static const TOptionName* Find(std::string_view Name);
    static const TOptionName& Of(TBridgeOption Option);
};
