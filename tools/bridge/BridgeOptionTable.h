#pragma once

#include "OptionParser.h"

#include <string>

// Every option of the bridge, as the command line's reader names it.
enum TBridgeOption {
    OptPort,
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
    // The reader of the command line; its FindLong finds the configuration file's keys.
    static const TOptionParser& Parser();
    // The option's long name, without the dashes.
    static const char* Name(TBridgeOption Option);
};
