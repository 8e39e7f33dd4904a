#pragma once

#include "LiveProgram.h"
#include "TempDir.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

// A mosquitto broker of the test's own, run from a configuration written for it, on a free
// port of the loopback interface; never the system's broker. Stopped with the object.
class TBroker {
public:
    struct TSettings {
        // Sessions and retained messages kept across a restart, as a broker's database.
        bool Persistence = false;
        // Only this user, with this password, may connect.
        std::string Username;
        std::string Password;
        // TLS with this certificate and key (PEM files).
        std::string CertFile;
        std::string KeyFile;
    };

    explicit TBroker(TSettings Settings);
    TBroker() : TBroker(TSettings{}) {}
    ~TBroker();
    TBroker(const TBroker&) = delete;
    TBroker& operator=(const TBroker&) = delete;

    // Starts the broker and waits until it listens; on the port it had before, once it has
    // one. False, with the log saying why, when it does not come up.
    bool Start();
    // Stops it (SIGTERM, as a service manager does) and waits for its end.
    void Stop();

    int Port() const { return FPort; }
    QString Url() const;
    QByteArray Log();

private:
    bool StartOn(int Port);

    TSettings FSettings;
    TTempDir FDir;
    std::unique_ptr<TLiveProgram> FProcess; // the last one started
    QByteArray FSetupProblem;               // the password file could not be made
    int FPort = 0;
};
