#pragma once

#include "BridgeOptionTable.h"
#include "BridgeOptions.h"
#include "BrokerUrl.h"

#include <cstddef>
#include <string>

// One option's value taken into the options, the value checked on its own (a number in range,
// an identifier of the allowed characters, a topic level without wildcards); what depends on
// other options is TBridgeOptionChecks' to check.
class TBridgeOptionValues {
public:
    static constexpr std::size_t MaxPanelIdLength = 64;

    // Throws TOptionProblem.
    static void Apply(TBridgeOption Option, const std::string& Value, TBridgeOptions& Options,
                      TBrokerUrl::TGiven& Url);

    // A character a panel id may hold.
    static bool IsIdCharacter(char Character);
};
