#include "BridgeConfigFile.h"

#include "QuotedText.h"
#include "SmallFile.h"
#include "SmallFileProblem.h"

#include <map>
#include <string_view>

namespace {

// A configuration file saved by an editor that marks UTF-8 so starts with this mark, which
// is no part of the first key.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view Text) {
    const std::size_t first = Text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = Text.find_last_not_of(" \t\r");
    return Text.substr(first, last - first + 1);
}

} // namespace

std::vector<TGivenOption> TBridgeConfigFile::Read(const std::string& File) {
    const TSmallFile::TResult file = TSmallFile::Read(File, TSmallFile::SettingsLimit);
    if (file.Outcome != TSmallFile::TOutcome::Read) {
        throw TOptionProblem{TSmallFileProblem::Say("the configuration file", File, file)};
    }
    std::string_view text = file.Text;
    if (text.starts_with(ByteOrderMark)) {
        text.remove_prefix(ByteOrderMark.size());
    }
    std::vector<TGivenOption> given;
    std::map<TBridgeOption, int> lines; // where each key was given
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        const std::string where = File + ":" + std::to_string(number) + ": ";
        const std::size_t equals = line.find('=');
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = equals == std::string_view::npos
                                           ? std::string_view()
                                           : Trimmed(line.substr(equals + 1));
        const TOptionParser::TOption* option = TBridgeOptionTable::Parser().FindLong(key);
        if (option == nullptr || option->Id == OptConfig || option->Id == OptHelp ||
            option->Id == OptVersion) {
            throw TOptionProblem{where + "unknown key " + TQuotedText::Of(key)};
        }
        const auto id = static_cast<TBridgeOption>(option->Id);
        if (option->TakesValue && equals == std::string_view::npos) {
            throw TOptionProblem{where + option->Long + " needs a value: " + option->Long +
                                 " = ..."};
        }
        if (const auto [first, added] = lines.emplace(id, number); !added) {
            throw TOptionProblem{where + option->Long + " is given twice, on lines " +
                                 std::to_string(first->second) + " and " + std::to_string(number)};
        }
        given.push_back({id, std::string(value), where});
    }
    return given;
}
