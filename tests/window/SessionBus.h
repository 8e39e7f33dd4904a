#pragma once

#include "LiveProgram.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A session bus of the test's own: dbus-daemon on a socket in a temporary folder, with no
// services to start on demand, so that only what the test puts on it answers there.
class TSessionBus {
public:
    TSessionBus();

    // Empty when the daemon did not start.
    const QString& Address() const { return FAddress; }

private:
    QTemporaryDir FFolder;
    std::unique_ptr<TLiveProgram> FDaemon;
    QString FAddress;
};
