#include "SettingsPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ConfigDir;
QString ConfigFileName;

TSettingsPath SettingsPathFor(const QString& WorkingDir, const QString& ExecutablePath) {
    const QString dir = WorkingDir + QLatin1Char('/');
    QString name = ExecutablePath.sliced(ExecutablePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    return {dir, dir + name + QStringLiteral(".ini")};
}

void InitSettingsPath(const char* Argv0) {
    // argv[0] is whatever the starter chose (a bare name, a symlink's name, anything at all);
    // the kernel's link names the file actually running.
    QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (executable.isEmpty()) {
        executable = QFile::decodeName(Argv0);
    }
    // A working directory removed under the program has no name: "." keeps the file relative
    // to it, so it fails to open instead of landing in "/".
    QString workingDir = QDir::currentPath();
    if (workingDir.isEmpty()) {
        workingDir = QStringLiteral(".");
    }
    const TSettingsPath path = SettingsPathFor(workingDir, executable);
    ConfigDir = path.ConfigDir;
    ConfigFileName = path.ConfigFileName;
}
