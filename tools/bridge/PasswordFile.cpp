#include "PasswordFile.h"

#include "BridgeOptionTable.h"
#include "SmallFile.h"
#include "SmallFileProblem.h"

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
