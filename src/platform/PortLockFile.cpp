#include "PortLockFile.h"

#include "SmallFile.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock file holds a line or three; anything larger is not one.
constexpr std::size_t LockFileLimit = 4096;

// The process number on the first line, blanks around it allowed; 0 when there is none.
qint64 FirstLinePid(const std::string& Text) {
    const QByteArray line = QByteArray::fromStdString(Text.substr(0, Text.find('\n'))).trimmed();
    bool number = false;
    const qint64 pid = line.toLongLong(&number);
    return number && pid > 0 && line.front() != '+' ? pid : 0;
}

bool IsAlive(qint64 Pid) {
    return ::kill(static_cast<pid_t>(Pid), 0) == 0 || errno == EPERM;
}

QString OwnerOf(qint64 Pid) {
    struct stat info = {};
    if (::stat(("/proc/" + std::to_string(Pid)).c_str(), &info) != 0) {
        return {};
    }
    const passwd* user = ::getpwuid(info.st_uid);
    return user != nullptr ? QString::fromLocal8Bit(user->pw_name) : QString::number(info.st_uid);
}

enum class THolds { Yes, No, Unknown };

// Whether the process has a descriptor open on the device Device (st_rdev).
THolds HasOpen(qint64 Pid, dev_t Device) {
    const std::string folder = "/proc/" + std::to_string(Pid) + "/fd";
    DIR* descriptors = ::opendir(folder.c_str());
    if (descriptors == nullptr) {
        return errno == ENOENT ? THolds::No : THolds::Unknown;
    }
    THolds holds = THolds::No;
    while (const dirent* entry = ::readdir(descriptors)) {
        struct stat info = {};
        if (entry->d_name[0] != '.' && ::stat((folder + "/" + entry->d_name).c_str(), &info) == 0 &&
            S_ISCHR(info.st_mode) && info.st_rdev == Device) {
            holds = THolds::Yes;
            break;
        }
    }
    ::closedir(descriptors);
    return holds;
}

} // namespace

TPortLockFile::TFacts TPortLockFile::Inspect(const QString& DevicePath) {
    QString name = DevicePath;
    if (name.startsWith(QLatin1String("/dev/"))) {
        name.remove(0, 5);
    }
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    struct stat device = {};
    const bool isDevice =
        ::stat(QFile::encodeName(DevicePath).constData(), &device) == 0 && S_ISCHR(device.st_mode);
    for (const char* directory : {"/var/lock", "/run/lock"}) {
        TFacts facts;
        facts.Path = QLatin1String(directory) + QLatin1String("/LCK..") + name;
        const TSmallFile::TResult file =
            TSmallFile::Read(QFile::encodeName(facts.Path).toStdString(), LockFileLimit);
        if (file.Outcome == TSmallFile::TOutcome::Missing) {
            continue;
        }
        facts.Pid = file.Outcome == TSmallFile::TOutcome::Read ? FirstLinePid(file.Text) : 0;
        if (facts.Pid == 0) {
            facts.State = TState::Malformed;
            return facts;
        }
        if (facts.Pid == ::getpid()) {
            continue;
        }
        if (!IsAlive(facts.Pid)) {
            facts.State = TState::Stale;
            return facts;
        }
        facts.Owner = OwnerOf(facts.Pid);
        switch (isDevice ? HasOpen(facts.Pid, device.st_rdev) : THolds::Unknown) {
        case THolds::Yes:
            facts.State = TState::Held;
            break;
        case THolds::No:
            facts.State = TState::Stale;
            break;
        case THolds::Unknown:
            facts.State = TState::HeldUnchecked;
            break;
        }
        return facts;
    }
    return {};
}

bool TPortLockFile::RemoveStale(const TFacts& Facts) {
    return Facts.State == TState::Stale &&
           (::unlink(QFile::encodeName(Facts.Path).constData()) == 0 || errno == ENOENT);
}
