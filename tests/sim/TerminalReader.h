#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

// Reads a pseudo-terminal the way a monitor reads the panel's port: the slave
// opened by its path and put in raw mode.
class TTerminalReader {
public:
    explicit TTerminalReader(const QString& Path);
    ~TTerminalReader();
    TTerminalReader(const TTerminalReader&) = delete;
    TTerminalReader& operator=(const TTerminalReader&) = delete;

    bool IsOpen() const { return FFd >= 0; }

    // Reads until at least Count bytes have come in all, the other side has gone,
    // or Limit has passed; returns everything read so far.
    const std::vector<std::uint8_t>& ReadAtLeast(std::size_t Count,
                                                 std::chrono::milliseconds Limit);
    // Reads until the other side has gone or Limit has passed.
    const std::vector<std::uint8_t>& ReadToEnd(std::chrono::milliseconds Limit);
    bool Ended() const { return FEnded; }

private:
    int FFd = -1;
    bool FEnded = false;
    std::vector<std::uint8_t> FBytes;
};
