#include "BridgeLog.h"

#include <cstdio>

TBridgeLog::TBridgeLog(std::string ProgramName, const std::string& PanelId,
                       TBridgeOptions::TLogLevel Level)
    : FPrefix(std::move(ProgramName) + "[" + PanelId + "]: "), FLevel(Level) {}

void TBridgeLog::Failure(const std::string& Message) const {
    Write(Message);
}

void TBridgeLog::Event(const std::string& Message) const {
    if (FLevel != TBridgeOptions::TLogLevel::Quiet) {
        Write(Message);
    }
}

void TBridgeLog::Detail(const std::string& Message) const {
    if (FLevel == TBridgeOptions::TLogLevel::Verbose) {
        Write(Message);
    }
}

void TBridgeLog::Write(const std::string& Message) const {
    // One write per line, so that the lines of several bridges sharing a file never mix.
    const std::string line = FPrefix + Message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}
