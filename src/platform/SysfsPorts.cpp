#include "SysfsPorts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct TCloseFolder {
    void operator()(DIR* Folder) const { ::closedir(Folder); }
};

// Up to Size bytes of an attribute file under the folder Folder, or nothing.
std::string ReadAttribute(int Folder, const std::string& Path, std::size_t Size = 256) {
    const int file = ::openat(Folder, Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return {};
    }
    std::string text(Size, '\0');
    const ssize_t count = ::read(file, text.data(), Size);
    ::close(file);
    text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return text;
}

// The last part of the path a link under Folder points to (a driver's name), or nothing.
std::string LinkTargetName(int Folder, const std::string& Path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(Folder, Path.c_str(), target, sizeof target);
    if (length <= 0) {
        return {};
    }
    const std::string_view link(target, static_cast<std::size_t>(length));
    return std::string(link.substr(link.find_last_of('/') + 1));
}

bool IsNumberUpTo(std::string_view Text, int Highest) {
    if (Text.empty() || Text.size() > 3) {
        return false;
    }
    int value = 0;
    for (const char digit : Text) {
        if (digit < '0' || digit > '9') {
            return false;
        }
        value = value * 10 + (digit - '0');
    }
    return value <= Highest;
}

// Ttys with no device behind them that are serial ports all the same.
bool IsVirtualSerialPort(std::string_view Name) {
    if (Name.starts_with("rfcomm")) {
        return IsNumberUpTo(Name.substr(6), 255);
    }
    return Name.starts_with("tnt") || Name.starts_with("ttyGS");
}

// An 8250 port reports its UART type (the serial core's PORT_ constants); 0 is none known.
bool HasKnownUart(int Folder, const std::string& Name) {
    const std::string type = ReadAttribute(Folder, Name + "/type", 16);
    return !type.empty() && type.find_first_not_of("0\n") != std::string::npos &&
           type.find_first_not_of("0123456789\n") == std::string::npos;
}

// The node's name under /dev, from the device's uevent (DEVNAME=), or as the kernel
// derives it from the tty's name ('!' stands for '/').
QString DeviceFile(int Folder, const std::string& Name) {
    const std::string uevent = ReadAttribute(Folder, Name + "/uevent", 4096);
    std::string node;
    for (std::size_t line = 0; line < uevent.size();) {
        const std::size_t end = std::min(uevent.find('\n', line), uevent.size());
        const std::string_view entry(uevent.data() + line, end - line);
        if (entry.starts_with("DEVNAME=")) {
            node = entry.substr(8);
            break;
        }
        line = end + 1;
    }
    if (node.empty()) {
        node = Name;
        for (char& c : node) {
            c = c == '!' ? '/' : c;
        }
    }
    return QStringLiteral("/dev/") + QFile::decodeName(QByteArray::fromStdString(node));
}

} // namespace

QStringList SysfsSerialPorts(const QString& ClassFolder) {
    const std::unique_ptr<DIR, TCloseFolder> folder(
        ::opendir(QFile::encodeName(ClassFolder).constData()));
    if (!folder) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot read " + ClassFolder.toStdString());
    }
    const int folderFd = ::dirfd(folder.get());
    QStringList ports;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) {
            if (errno != 0) {
                throw std::system_error(errno, std::generic_category(),
                                        "cannot read " + ClassFolder.toStdString());
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const bool hasDevice = ::faccessat(folderFd, (name + "/device").c_str(), F_OK, 0) == 0;
        if (hasDevice) {
            if (LinkTargetName(folderFd, name + "/device/driver") == "serial8250" &&
                !HasKnownUart(folderFd, name)) {
                continue;
            }
        } else if (!IsVirtualSerialPort(name)) {
            continue;
        }
        ports.append(DeviceFile(folderFd, name));
    }
    return ports;
}
