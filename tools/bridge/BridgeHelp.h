#pragma once

#include <string>

// The bridge's help, the one place that describes its options: --help prints it, and the
// manual page is made from it.
class TBridgeHelp {
public:
    // ProgramName heads its usage lines.
    static std::string Text(const std::string& ProgramName);
};
