#pragma once

#include "SmallFile.h"

#include <string>

// Why a file the bridge reads whole (its configuration, the password) could not be read, as
// a message: "the configuration file /etc/x.conf is a FIFO, not a regular file", "cannot
// read the password file /root/p: Permission denied".
class TSmallFileProblem {
public:
    // What: the file's part, "the configuration file"; Result: not read.
    static std::string Say(const std::string& What, const std::string& File,
                           const TSmallFile::TResult& Result);
};
