#include "BridgeOptionTable.h"

namespace {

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
    {OptManufacturer, "manufacturer", true},
    {OptDiscoveryPrefix, "discovery-prefix", true},
    {OptNoDiscovery, "no-discovery", false},
    {OptZoneName1, "zone-name-1", true},
    {static_cast<TBridgeOption>(OptZoneName1 + 1), "zone-name-2", true},
    {static_cast<TBridgeOption>(OptZoneName1 + 2), "zone-name-3", true},
    {static_cast<TBridgeOption>(OptZoneName1 + 3), "zone-name-4", true},
    {static_cast<TBridgeOption>(OptZoneName1 + 4), "zone-name-5", true},
    {OptZoneName6, "zone-name-6", true},
    {OptGroupName1, "group-name-1", true},
    {OptGroupName2, "group-name-2", true},
    {OptConfig, "config", true},
    {OptQuiet, "quiet", false},
    {OptVerbose, "verbose", false},
    {OptHelp, "help", false},
    {OptVersion, "version", false},
};

} // namespace

std::span<const TOptionName> TBridgeOptionTable::Entries() {
    return OptionNames;
}

const TOptionName* TBridgeOptionTable::Find(std::string_view Name) {
    for (const TOptionName& option : OptionNames) {
        if (Name == option.Name) {
            return &option;
        }
    }
    return nullptr;
}

const TOptionName& TBridgeOptionTable::Of(TBridgeOption Option) {
    for (const TOptionName& option : OptionNames) {
        if (option.Option == Option) {
            return option;
        }
    }
    return OptionNames[0];
}
