#include "PortDiagnosis.h"

#include "ComPort.h"
#include "ComPortErrors.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

QString SystemError(int Error) {
    return QString::fromLocal8Bit(std::strerror(Error));
}

QString UserName(uid_t User) {
    const passwd* entry = getpwuid(User);
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString::number(User);
}

QString GroupName(gid_t Group) {
    const group* entry = getgrgid(Group);
    return entry != nullptr ? QString::fromLocal8Bit(entry->gr_name) : QString::number(Group);
}

bool SessionHasGroup(gid_t Group) {
    if (getegid() == Group) {
        return true;
    }
    const int count = getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<std::size_t>(i)] == Group) {
            return true;
        }
    }
    return false;
}

// Membership as the user database has it now; a session started before the user joined
// the group does not have it yet.
bool DatabaseListsUserInGroup(gid_t Group) {
    const passwd* user = getpwuid(geteuid());
    if (user == nullptr) {
        return false;
    }
    const QByteArray name(user->pw_name);
    const gid_t primary = user->pw_gid;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (getgrouplist(name.constData(), primary, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(name.constData(), primary, groups.data(), &count) < 0) {
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (groups[static_cast<std::size_t>(i)] == Group) {
            return true;
        }
    }
    return false;
}

// The process holding a flock() or fcntl() lock on the file with this device and inode,
// from the kernel's table of locks: "1: FLOCK  ADVISORY  WRITE 4417 00:19:3 0 EOF".
qint64 LockTableHolder(dev_t Device, ino_t Inode) {
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray file = QByteArray::number(major(Device), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(Device), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(static_cast<qulonglong>(Inode));
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Waiters are listed as "1: -> FLOCK ..."; they hold nothing.
        if (fields.size() < 6 || fields[1] == "->" || fields[5] != file) {
            continue;
        }
        const qint64 pid = fields[4].toLongLong();
        if (pid > 0 && pid != getpid()) {
            return pid;
        }
    }
    return 0;
}

QString CommandName(qint64 Pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(Pid));
    if (!comm.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLocal8Bit(comm.readAll().trimmed());
}

QString ModeText(mode_t Mode) {
    return QStringLiteral("0%1").arg(Mode & 07777, 3, 8, QLatin1Char('0'));
}

QString PermissionReason(const TPortDiagnosis::TFacts& Facts) {
    const bool groupMayUse = (Facts.Mode & S_IRGRP) && (Facts.Mode & S_IWGRP);
    if (groupMayUse && !Facts.SessionInGroup) {
        if (Facts.ListedInGroup) {
            return QStringLiteral("permission denied: you have joined group %1, but this login "
                                  "session started before; log in again")
                .arg(Facts.GroupName);
        }
        return QStringLiteral("permission denied: the device belongs to group %1; join it with: "
                              "sudo usermod -aG %1 $USER, then log in again")
            .arg(Facts.GroupName);
    }
    return QStringLiteral("permission denied: the device (owner %1, group %2, mode %3) does not "
                          "let you read and write it")
        .arg(Facts.OwnerName, Facts.GroupName, ModeText(Facts.Mode));
}

QString BusyReason(const TPortDiagnosis::TFacts& Facts) {
    QString reason = QStringLiteral("the device is busy: held by another program");
    const TPortLockFile::TFacts& lock = Facts.LockFile;
    if (lock.State == TPortLockFile::TState::HeldUnchecked && Facts.HolderPid == lock.Pid) {
        // Only the lock file says so: whose process it names, and where it is.
        return reason + QStringLiteral(" (pid %1 of user %2, as the lock file %3 says)")
                            .arg(lock.Pid)
                            .arg(lock.Owner, lock.Path);
    }
    if (Facts.HolderPid > 0) {
        reason += Facts.HolderName.isEmpty()
                      ? QStringLiteral(" (pid %1)").arg(Facts.HolderPid)
                      : QStringLiteral(" (%1, pid %2)").arg(Facts.HolderName).arg(Facts.HolderPid);
    }
    return reason;
}

} // namespace

TPortDiagnosis::TFacts TPortDiagnosis::Probe(const QString& DevicePath) {
    TFacts facts;
    const QByteArray path = QFile::encodeName(DevicePath);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0) {
        facts.StatError = errno;
        return facts;
    }
    facts.Mode = info.st_mode;
    facts.OwnerName = UserName(info.st_uid);
    facts.Group = info.st_gid;
    facts.GroupName = GroupName(info.st_gid);
    facts.SessionInGroup = SessionHasGroup(info.st_gid);
    facts.ListedInGroup = DatabaseListsUserInGroup(info.st_gid);

    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        facts.OpenError = errno;
        facts.Held = facts.OpenError == EBUSY;
    } else {
        termios settings = {};
        facts.IsTerminal = ::tcgetattr(fd, &settings) == 0;
        // The serial component holds this lock for as long as it has the port open. Closing
        // our descriptor gives it up again.
        facts.Held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
    }
    if (S_ISCHR(info.st_mode)) {
        facts.HolderPid = LockTableHolder(info.st_dev, info.st_ino);
        facts.LockFile = TPortLockFile::Inspect(DevicePath);
        // A lock file that stands is enough for the serial component to refuse the port.
        const bool lockFileStands = facts.LockFile.State == TPortLockFile::TState::Held ||
                                    facts.LockFile.State == TPortLockFile::TState::HeldUnchecked;
        if (facts.HolderPid == 0 && lockFileStands) {
            facts.HolderPid = facts.LockFile.Pid;
        }
        facts.Held = facts.Held || facts.HolderPid > 0;
    }
    if (facts.Held && facts.HolderPid > 0) {
        facts.HolderName = CommandName(facts.HolderPid);
    }
    return facts;
}

QString TPortDiagnosis::Reason(const TFacts& Facts, const QString& ComponentMessage) {
    if (Facts.StatError == ENOENT || Facts.StatError == ENOTDIR) {
        return QStringLiteral("no such device");
    }
    if (Facts.StatError != 0) {
        return SystemError(Facts.StatError);
    }
    if (Facts.OpenError == EACCES || Facts.OpenError == EPERM) {
        return PermissionReason(Facts);
    }
    if (Facts.Held) {
        return BusyReason(Facts);
    }
    if (Facts.LockFile.State == TPortLockFile::TState::Malformed) {
        return QStringLiteral("the lock file %1 is not one (its first line is no process "
                              "number); remove it if no program uses the port")
            .arg(Facts.LockFile.Path);
    }
    if (Facts.LockFile.State == TPortLockFile::TState::Stale) {
        return QStringLiteral("the lock file %1 names pid %2, which does not have the port open, "
                              "and you may not remove it: sudo rm %1")
            .arg(Facts.LockFile.Path)
            .arg(Facts.LockFile.Pid);
    }
    if (Facts.OpenError == ENXIO || Facts.OpenError == ENODEV) {
        return QStringLiteral("no such device: the device file is there, but no hardware "
                              "answers behind it");
    }
    if (Facts.OpenError == EISDIR || (Facts.OpenError == 0 && !Facts.IsTerminal)) {
        return QStringLiteral("not a serial port");
    }
    if (Facts.OpenError != 0) {
        return SystemError(Facts.OpenError);
    }
    return ComponentMessage;
}

bool TPortDiagnosis::Open(TComPort& Port, const QString& DevicePath, std::string& Problem) {
    Port.Port = DevicePath;
    try {
        Port.SetConnected(true);
    } catch (const EComPortExt& Error) {
        const QString reason = Reason(Probe(DevicePath), QString::fromUtf8(Error.what()));
        Problem = ("cannot open " + DevicePath + ": " + reason).toStdString();
        return false;
    }
    return true;
}
