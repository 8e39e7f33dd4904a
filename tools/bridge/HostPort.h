#pragma once

#include <string>
#include <string_view>

// HOST[:PORT] as the options give a server: the host a name or an address, an IPv6 address
// in brackets ("[::1]:1883"), the port 1..65535.
class THostPort {
public:
    // False when Text is not of that form, or lacks the port that PortRequired asks for; Port
    // is left as it was when Text gives none.
    static bool Split(std::string_view Text, std::string& Host, int& Port, bool PortRequired);
};
