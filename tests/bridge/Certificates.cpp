#include "Certificates.h"

#include "LiveProgram.h"

#include <QStringList>

#include <vector>

TCertificates::TCertificates() {
    const auto authority = [this](const std::string& Name, const std::string& Subject) {
        Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", Subject,
             "-keyout", FDir.File(Name + ".key"), "-out", FDir.File(Name + ".pem")});
    };
    authority("ca", "/CN=RXP4417 test authority");
    authority("other-ca", "/CN=Another authority");
    Run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", BrokerKey(),
         "-out", FDir.File("broker.csr")});
    FDir.Write("broker.ext", "subjectAltName=IP:127.0.0.1\n");
    Run({"x509", "-req", "-days", "2", "-in", FDir.File("broker.csr"), "-CA", Authority(), "-CAkey",
         FDir.File("ca.key"), "-CAcreateserial", "-extfile", FDir.File("broker.ext"), "-out",
         BrokerCertificate()});
}

void TCertificates::Run(const std::vector<std::string>& Arguments) {
    if (!FProblem.empty()) {
        return;
    }
    QStringList arguments;
    for (const std::string& argument : Arguments) {
        arguments << QString::fromStdString(argument);
    }
    const TLiveProgram::TEnd openssl =
        TLiveProgram::Run(QStringLiteral(RXP4417_OPENSSL), arguments);
    if (openssl.Exit != 0) {
        FProblem = "openssl " + Arguments.front() + " failed: " + openssl.StartProblem +
                   openssl.Output + openssl.Errors;
    }
}
