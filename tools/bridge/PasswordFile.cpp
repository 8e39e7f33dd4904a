#include "PasswordFile.h"

#include "BridgeOptionTable.h"
#include "SmallFile.h"
#include "SmallFileProblem.h"

#include <cstdio>

#include <sys/stat.h>

std::string TPasswordFile::Read(const std::string& File) {
    const TSmallFile::TResult file = TSmallFile::Read(File, Limit);
    if (file.Outcome != TSmallFile::TOutcome::Read) {
        throw TOptionProblem{TSmallFileProblem::Say("the password file", File, file)};
    }
    std::string password = file.Text.substr(0, file.Text.find('\n'));
    if (password.ends_with('\r')) {
        password.pop_back();
    }
    return password;
}

std::string TPasswordFile::Exposure(const std::string& File) {
    struct stat status = {};
    if (::stat(File.c_str(), &status) != 0 || (status.st_mode & (S_IRGRP | S_IROTH)) == 0) {
        return {};
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return "warning: other users can read the password file " + File + " (mode " + mode +
           "): chmod 0600 " + File;
}
