#include "Broker.h"

#include <QHostAddress>
#include <QTcpServer>

#include <csignal>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString Mosquitto = QStringLiteral(RXP4417_MOSQUITTO);
const QString MosquittoPasswd = QStringLiteral(RXP4417_MOSQUITTO_PASSWD);

int FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// Started as root, mosquitto would drop to its own user, which may not enter the test's
// directory: it stays the user the test runs as.
std::string UserName() {
    const passwd* entry = getpwuid(geteuid());
    return entry != nullptr ? entry->pw_name : "root";
}

} // namespace

TBroker::TBroker(TSettings Settings) : FSettings(std::move(Settings)) {
    if (!FSettings.Username.empty()) {
        // The password in the file in the clear, then hashed there: never on a command line.
        const std::string file =
            FDir.Write("passwords", FSettings.Username + ":" + FSettings.Password + "\n");
        const TLiveProgram::TEnd passwords = TLiveProgram::Run(
            MosquittoPasswd, {QStringLiteral("-U"), QString::fromStdString(file)});
        if (passwords.Exit != 0) {
            FSetupProblem =
                QByteArray::fromStdString("mosquitto_passwd -U failed: " + passwords.StartProblem +
                                          "\n" + passwords.Output + passwords.Errors);
        }
    }
}

TBroker::~TBroker() {
    Stop();
}

QString TBroker::Url() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(FSettings.CertFile.empty() ? QStringLiteral("mqtt") : QStringLiteral("mqtts"))
        .arg(FPort);
}

bool TBroker::Start() {
    if (!FSetupProblem.isEmpty()) {
        return false;
    }
    if (FPort != 0) {
        return StartOn(FPort);
    }
    // Another program may take a free port between looking and listening: try anew.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (StartOn(FreePort())) {
            return true;
        }
    }
    return false;
}

bool TBroker::StartOn(int Port) {
    const std::string config = FDir.File("mosquitto.conf");
    {
        std::ofstream out(config);
        out << "listener " << Port << " 127.0.0.1\n"
            << "user " << UserName() << "\n"
            << "log_dest stderr\n"
            << "log_type error\nlog_type warning\nlog_type notice\nlog_type information\n"
            // Nothing a test sends is dropped for a slow or absent subscriber.
            << "max_queued_messages 0\n"
            << "max_inflight_messages 0\n";
        if (FSettings.Persistence) {
            out << "persistence true\npersistence_location " << FDir.Path() << "/\n";
        } else {
            out << "persistence false\n";
        }
        if (FSettings.Username.empty()) {
            out << "allow_anonymous true\n";
        } else {
            out << "allow_anonymous false\npassword_file " << FDir.File("passwords") << "\n";
        }
        if (!FSettings.CertFile.empty()) {
            out << "certfile " << FSettings.CertFile << "\nkeyfile " << FSettings.KeyFile << "\n";
        }
    }
    FProcess = std::make_unique<TLiveProgram>(
        Mosquitto, QStringList{QStringLiteral("-c"), QString::fromStdString(config)});
    if (!FProcess->WaitForErrors(QStringLiteral(" running"))) {
        return false;
    }
    FPort = Port;
    return true;
}

void TBroker::Stop() {
    if (!FProcess || !FProcess->Running()) {
        return;
    }
    FProcess->Signal(SIGTERM);
    FProcess->Finish(); // the object kills one that does not end in time
}

QByteArray TBroker::Log() {
    if (!FSetupProblem.isEmpty()) {
        return FSetupProblem;
    }
    return FProcess ? FProcess->Output() + FProcess->Errors().toLocal8Bit() : QByteArray();
}
