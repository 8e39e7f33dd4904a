#include "FileKinds.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

bool TFileKinds::Fifo(const std::string& Path) {
    return ::mkfifo(Path.c_str(), 0600) == 0;
}

bool TFileKinds::LinkToZero(const std::string& Path) {
    return ::symlink("/dev/zero", Path.c_str()) == 0;
}

bool TFileKinds::Directory(const std::string& Path) {
    return ::mkdir(Path.c_str(), 0700) == 0;
}

bool TFileKinds::Socket(const std::string& Path) {
    sockaddr_un address = {};
    if (Path.size() >= sizeof address.sun_path) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address.sun_family = AF_UNIX;
    Path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

bool TFileKinds::Sparse(const std::string& Path, off_t Size) {
    const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool sized = fd >= 0 && ::ftruncate(fd, Size) == 0;
    return ::close(fd) == 0 && sized;
}

bool TFileKinds::LinkLoop(const std::string& Path) {
    const std::string other = Path + "-b";
    return ::symlink(other.c_str(), Path.c_str()) == 0 &&
           ::symlink(Path.c_str(), other.c_str()) == 0;
}
