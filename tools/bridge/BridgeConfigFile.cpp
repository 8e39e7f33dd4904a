#include "BridgeConfigFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace {

std::string Trimmed(std::string_view Text) {
    const std::size_t first = Text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = Text.find_last_not_of(" \t\r");
    return std::string(Text.substr(first, last - first + 1));
}

} // namespace

std::vector<TGivenOption> TBridgeConfigFile::Read(const std::string& File) {
    std::ifstream input(File);
    if (!input) {
        throw TOptionProblem{"cannot read the configuration file " + File + ": " +
                             std::strerror(errno)};
    }
    std::vector<TGivenOption> given;
    std::string line;
    for (int number = 1; std::getline(input, line); ++number) {
        const std::string where = File + ":" + std::to_string(number) + ": ";
        const std::string text = Trimmed(line);
        if (text.empty() || text.starts_with('#')) {
            continue;
        }
        const std::size_t equals = text.find('=');
        const std::string key = Trimmed(std::string_view(text).substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : Trimmed(text.substr(equals + 1));
        const TOptionName* option = TBridgeOptionTable::Find(key);
        if (option == nullptr || option->Option == OptConfig || option->Option == OptHelp ||
            option->Option == OptVersion) {
            throw TOptionProblem{where + "unknown key '" + key + "'"};
        }
        if (option->TakesValue && equals == std::string::npos) {
            throw TOptionProblem{where + key + " needs a value: " + key + " = ..."};
        }
        given.push_back({option->Option, value, where});
    }
    if (input.bad()) {
        throw TOptionProblem{"cannot read the configuration file " + File + ": " +
                             std::strerror(errno)};
    }
    return given;
}
