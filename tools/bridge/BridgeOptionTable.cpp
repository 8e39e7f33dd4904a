#include "BridgeOptionTable.h"

#include <algorithm>
#include <iterator>

namespace {

using TOption = TOptionParser::TOption;

const TOption Options[] = {
    {.Id = OptPort, .Long = "port", .TakesValue = true},
    {.Id = OptTcp, .Long = "tcp", .TakesValue = true},
    {.Id = OptSilence, .Long = "silence", .TakesValue = true},
    {.Id = OptMqtt, .Long = "mqtt", .TakesValue = true},
    {.Id = OptUsername, .Long = "username", .TakesValue = true},
    {.Id = OptPassword, .Long = "password", .TakesValue = true},
    {.Id = OptPasswordFile, .Long = "password-file", .TakesValue = true},
    {.Id = OptCaFile, .Long = "cafile", .TakesValue = true},
    {.Id = OptCertFile, .Long = "certfile", .TakesValue = true},
    {.Id = OptKeyFile, .Long = "keyfile", .TakesValue = true},
    {.Id = OptClientId, .Long = "client-id", .TakesValue = true},
    {.Id = OptPanelId, .Long = "panel-id", .TakesValue = true},
    {.Id = OptPrefix, .Long = "prefix", .TakesValue = true},
    {.Id = OptName, .Long = "name", .TakesValue = true},
    {.Id = OptManufacturer, .Long = "manufacturer", .TakesValue = true},
    {.Id = OptDiscoveryPrefix, .Long = "discovery-prefix", .TakesValue = true},
    {.Id = OptNoDiscovery, .Long = "no-discovery"},
    {.Id = OptZoneName1, .Long = "zone-name-1", .TakesValue = true},
    {.Id = OptZoneName1 + 1, .Long = "zone-name-2", .TakesValue = true},
    {.Id = OptZoneName1 + 2, .Long = "zone-name-3", .TakesValue = true},
    {.Id = OptZoneName1 + 3, .Long = "zone-name-4", .TakesValue = true},
    {.Id = OptZoneName1 + 4, .Long = "zone-name-5", .TakesValue = true},
    {.Id = OptZoneName6, .Long = "zone-name-6", .TakesValue = true},
    {.Id = OptGroupName1, .Long = "group-name-1", .TakesValue = true},
    {.Id = OptGroupName2, .Long = "group-name-2", .TakesValue = true},
    {.Id = OptConfig, .Long = "config", .TakesValue = true},
    {.Id = OptQuiet, .Long = "quiet", .Short = 'q'},
    {.Id = OptVerbose, .Long = "verbose", .Short = 'v'},
    {.Id = OptHelp, .Long = "help", .Short = 'h', .StopsReading = true},
    {.Id = OptVersion, .Long = "version", .StopsReading = true},
};

} // namespace

const TOptionParser& TBridgeOptionTable::Parser() {
    static const TOptionParser parser({std::begin(Options), std::end(Options)});
    return parser;
}

const char* TBridgeOptionTable::Name(TBridgeOption Option) {
    const auto found = std::find_if(std::begin(Options), std::end(Options),
                                    [Option](const TOption& Entry) { return Entry.Id == Option; });
    return found == std::end(Options) ? "" : found->Long;
}
