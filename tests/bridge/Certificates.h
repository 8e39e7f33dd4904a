#pragma once

#include "TempDir.h"

#include <string>
#include <vector>

// Certificates for a TLS test broker, made with openssl: an authority that signs the broker's
// certificate for 127.0.0.1, and another authority that signed nothing of it.
class TCertificates {
public:
    TCertificates();

    // False, with Problem saying why, when openssl failed.
    bool Made() const { return FProblem.empty(); }
    const std::string& Problem() const { return FProblem; }

    std::string Authority() const { return FDir.File("ca.pem"); }
    std::string OtherAuthority() const { return FDir.File("other-ca.pem"); }
    std::string BrokerCertificate() const { return FDir.File("broker.pem"); }
    std::string BrokerKey() const { return FDir.File("broker.key"); }

private:
    void Run(const std::vector<std::string>& Arguments);

    TTempDir FDir;
    std::string FProblem;
};
