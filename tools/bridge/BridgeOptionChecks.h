#pragma once

#include "BridgeOptions.h"
#include "BrokerUrl.h"

// The options as a whole, once every one is taken: what they need of each other (a line and a
// broker, a certificate and its key), the files TLS will read, the text and topics the broker
// will be given; then the defaults made from them (the panel's id, name and client id) and
// the password read.
class TBridgeOptionChecks {
public:
    // Throws TOptionProblem.
    static void Complete(TBridgeOptions& Options, const TBrokerUrl::TGiven& Url);
};
