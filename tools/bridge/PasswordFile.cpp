#include "PasswordFile.h"

#include "BridgeOptionTable.h"

#include <cerrno>
#include <cstring>
#include <fstream>

std::string TPasswordFile::Read(const std::string& File) {
    std::ifstream input(File);
    std::string password;
    if (!input || (!std::getline(input, password) && !input.eof())) {
        throw TOptionProblem{"cannot read the password file " + File + ": " + std::strerror(errno)};
    }
    if (password.ends_with('\r')) {
        password.pop_back();
    }
    return password;
}
