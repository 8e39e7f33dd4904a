#pragma once

#include "PortLockFile.h"

#include <QString>

#include <string>
#include <sys/types.h>

class TComPort;

// Why a serial device could not be opened, in words a user can act on. The serial component
// only says that the open failed ("Unable to open com port"), which is what the window shows;
// a command-line program looks at the device afterwards and tells missing, busy and
// forbidden apart.
//
// Looking is split from wording, so that the texts can be checked for cases that cannot be
// set up on the machine at hand (a device of a group the user is not in, when the tests run
// as root).
class TPortDiagnosis {
public:
    // What can be found out about a device without disturbing whoever holds it.
    struct TFacts {
        int StatError = 0; // errno of stat() (links followed), 0 when the path names something
        mode_t Mode = 0;
        QString OwnerName; // the owner's user name, or the number when it has none
        gid_t Group = 0;
        QString GroupName;              // the group's name, or the number when it has none
        bool SessionInGroup = false;    // the running process has the group
        bool ListedInGroup = false;     // the user database makes the user a member of it
        int OpenError = 0;              // errno of opening it to read and write, 0 when that worked
        bool IsTerminal = false;        // it opened and answers as a terminal
        bool Held = false;              // another program has it open exclusively or locked
        qint64 HolderPid = 0;           // that program's process, 0 when not known
        QString HolderName;             // its command name, when known
        TPortLockFile::TFacts LockFile; // what its lock file says
    };

    // Stats and briefly opens DevicePath (non-blocking, not made the controlling terminal),
    // takes and at once releases its lock, and reads the lock table and the lock file that
    // name a holder.
    static TFacts Probe(const QString& DevicePath);

    // The reason to put after "cannot open <device>: ", for example "no such device".
    // ComponentMessage is the serial component's own message, given when the facts show
    // nothing wrong (the device opened and was free when looked at).
    static QString Reason(const TFacts& Facts, const QString& ComponentMessage);

    // Opens Port on DevicePath for a program of the command line: true, or false with Problem
    // saying why, "cannot open /dev/ttyUSB0: no such device".
    static bool Open(TComPort& Port, const QString& DevicePath, std::string& Problem);
};
