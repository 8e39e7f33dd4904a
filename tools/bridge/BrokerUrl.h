#pragma once

#include "BridgeOptions.h"

#include <string>

// The broker as --mqtt gives it: mqtt://[USER@]HOST[:PORT], or mqtts://... for TLS. A
// password in it is refused before anything else is looked at, so that no message repeats it.
class TBrokerUrl {
public:
    // What the last --mqtt said, which a later one replaces whole.
    struct TGiven {
        bool Tls = false;
        bool Username = false; // the user name is the URL's, not --username's
    };

    // Sets the broker's host, port and user name of Options. Throws TOptionProblem.
    static void Apply(const std::string& Url, TBridgeOptions& Options, TGiven& Given);
};
