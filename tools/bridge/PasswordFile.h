#pragma once

#include <cstddef>
#include <string>

// The broker's password: the first line of a file (--password-file, what the service hands
// over), or the environment variable Variable; never the command line, where other users see
// it.
class TPasswordFile {
public:
    static constexpr const char* Variable = "RXP4417_MQTT_PASSWORD";
    // MQTT carries a password of up to 65,535 bytes: with its line end, 64 KiB.
    static constexpr std::size_t Limit = std::size_t{64} << 10;

    // The first line of File, without its line end. Throws TOptionProblem.
    static std::string Read(const std::string& File);
    // A warning when users other than the file's owner may read File (as ssh says of a key),
    // empty when they may not.
    static std::string Exposure(const std::string& File);
};
