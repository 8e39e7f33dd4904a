#pragma once

#include "BridgeOptionTable.h"

#include <string>
#include <vector>

// The bridge's configuration file, what the service reads (/etc/rxp4417/bridge-NAME.conf):
// one "key = value" a line, the keys the long options' names, "true" or nothing for a flag,
// "#" starting a comment line; blanks around keys and values do not count.
class TBridgeConfigFile {
public:
    // The options File gives, in its order. Throws TOptionProblem.
    static std::vector<TGivenOption> Read(const std::string& File);
};
