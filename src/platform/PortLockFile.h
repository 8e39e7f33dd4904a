#pragma once

#include <QString>

#include <sys/types.h>

// The UUCP-style lock file that Qt SerialPort and terminal programs keep while they hold a port:
// /var/lock/LCK..ttyUSB0 (a device below /dev/pts gives LCK..pts_3), its first line the
// holder's process number ("      4417", or Qt's "4417" followed by its name and host). Every
// user may write in /run/lock, so what a lock file says is checked before it is believed: it
// stands only while the process it names exists and has the port open, as far as that can be
// seen (/proc/PID/fd). A process of another user, whose descriptors cannot be looked at, is
// taken at its word.
class TPortLockFile {
public:
    enum class TState {
        None,          // no lock file, or ours
        Stale,         // it names a process that is gone, or one that does not have the port open
        Held,          // the process it names has the port open
        HeldUnchecked, // it names a live process whose descriptors may not be looked at
        Malformed,     // not a lock file: no process number on its first line
    };

    struct TFacts {
        TState State = TState::None;
        QString Path; // the lock file's
        qint64 Pid = 0;
        QString Owner; // the user the named process runs as, when it is alive
    };

    static TFacts Inspect(const QString& DevicePath);
    // Removes a stale lock file, so that the open that follows (Qt SerialPort's lock) is not
    // held up by it; false when it may not be removed (another user's, in /run/lock).
    static bool RemoveStale(const TFacts& Facts);
};
