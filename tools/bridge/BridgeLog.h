#pragma once

#include "BridgeOptions.h"

#include <string>

// The bridge's log: one line per event on standard error, where the service manager's
// journal takes it, each naming the program and the panel ("rxp4417-bridge[hall]: ...").
// Nothing secret is ever passed in: the password is in no message.
class TBridgeLog {
public:
    TBridgeLog(std::string ProgramName, const std::string& PanelId,
               TBridgeOptions::TLogLevel Level);

    // Always written.
    void Failure(const std::string& Message) const;
    // Left out with --quiet.
    void Event(const std::string& Message) const;
    // Only with --verbose.
    void Detail(const std::string& Message) const;

private:
    void Write(const std::string& Message) const;

    std::string FPrefix;
    TBridgeOptions::TLogLevel FLevel;
};
