#include "BrokerUrl.h"

#include "BridgeOptionTable.h"
#include "HostPort.h"
#include "PasswordFile.h"
#include "QuotedText.h"

#include <string_view>

namespace {

// What a message may repeat of the URL: none of it when it has an "@", before which a
// password given by mistake would stand.
std::string ShownUrl(const std::string& Url) {
    return Url.find('@') == std::string::npos ? " " + TQuotedText::Of(Url) : std::string();
}

} // namespace

void TBrokerUrl::Apply(const std::string& Url, TBridgeOptions& Options, TGiven& Given) {
    const std::size_t scheme = Url.find("://");
    std::string_view rest = scheme == std::string::npos ? std::string_view(Url)
                                                        : std::string_view(Url).substr(scheme + 3);
    if (rest.ends_with('/')) {
        rest.remove_suffix(1);
    }
    // Before anything else, so that no message about the rest repeats a password.
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos && rest.substr(0, at).find(':') != std::string_view::npos) {
        throw TOptionProblem{"a password does not belong in the URL, where other users see it: "
                             "use --password-file or " +
                             std::string(TPasswordFile::Variable)};
    }
    const std::string_view name =
        scheme == std::string::npos ? std::string_view() : std::string_view(Url).substr(0, scheme);
    if (name != "mqtt" && name != "mqtts") {
        throw TOptionProblem{"invalid --mqtt" + ShownUrl(Url) +
                             ": give mqtt://HOST[:PORT] or mqtts://..."};
    }
    if (at != std::string_view::npos) {
        const std::string_view user = rest.substr(0, at);
        if (user.empty()) {
            throw TOptionProblem{"invalid --mqtt: an empty user name before '@'"};
        }
        Options.Username = std::string(user);
        Given.Username = true;
        rest = rest.substr(at + 1);
    } else if (Given.Username) {
        Options.Username.clear();
        Given.Username = false;
    }
    Options.MqttPort = 0;
    if (!THostPort::Split(rest, Options.MqttHost, Options.MqttPort, false)) {
        throw TOptionProblem{"invalid --mqtt" + ShownUrl(Url) + ": give mqtt://[USER@]HOST[:PORT]"};
    }
    Given.Tls = name == "mqtts";
}
