#pragma once

#include <string>

#include <sys/types.h>

// What a test puts under a name where a program expects a small regular file: each maker
// makes it at Path (which must not exist yet) and says whether it could.
class TFileKinds {
public:
    static bool Fifo(const std::string& Path);
    // A link to /dev/zero: a device that reads without end.
    static bool LinkToZero(const std::string& Path);
    static bool Directory(const std::string& Path);
    // A socket bound and closed: its name stays.
    static bool Socket(const std::string& Path);
    // A file of Size bytes that takes no room on the disk.
    static bool Sparse(const std::string& Path, off_t Size);
    // Path a link to Path + "-b", which links back to Path.
    static bool LinkLoop(const std::string& Path);
};
