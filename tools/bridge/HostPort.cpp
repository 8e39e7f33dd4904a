#include "HostPort.h"

#include <charconv>
#include <optional>

namespace {

std::optional<int> ParsePort(std::string_view Text) {
    int port = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), port);
    if (error != std::errc() || end != Text.data() + Text.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

} // namespace

bool THostPort::Split(std::string_view Text, std::string& Host, int& Port, bool PortRequired) {
    std::string_view rest;
    if (Text.starts_with('[')) {
        const std::size_t close = Text.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        Host = std::string(Text.substr(1, close - 1));
        rest = Text.substr(close + 1);
    } else {
        const std::size_t colon = Text.rfind(':');
        Host = std::string(Text.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : Text.substr(colon);
    }
    if (Host.empty() || Host.find_first_of("/?#@[] ") != std::string::npos) {
        return false;
    }
    if (rest.empty()) {
        return !PortRequired;
    }
    if (!rest.starts_with(':')) {
        return false;
    }
    const std::optional<int> port = ParsePort(rest.substr(1));
    if (!port) {
        return false;
    }
    Port = *port;
    return true;
}
