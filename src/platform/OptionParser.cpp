#include "OptionParser.h"

#include "QuotedText.h"

#include <getopt.h>

#include <algorithm>

namespace {

// getopt_long's code for the long form of option number Index, beyond every char.
constexpr int LongCode = 256;

std::string Dashed(const TOptionParser::TOption& Option, bool Long) {
    return Long ? std::string("--") + Option.Long : std::string("-") + Option.Short;
}

} // namespace

TOptionParser::TOptionParser(std::vector<TOption> Options) : FOptions(std::move(Options)) {}

TOptionParser::TResult TOptionParser::Parse(int Argc, const char* const* Argv) const {
    return Parse(std::vector<std::string>(Argv, Argv + Argc));
}

TOptionParser::TResult TOptionParser::Parse(const std::vector<std::string>& Arguments) const {
    // getopt_long moves the operands behind the options in the array it is given: it gets a
    // copy, so that the caller's arguments (which Qt reads later) stay as they were.
    std::vector<std::string> storage = Arguments;
    if (storage.empty()) {
        storage.emplace_back();
    }
    std::vector<char*> argv;
    for (std::string& argument : storage) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // ":" first: a missing value is told apart from an unknown option.
    std::string shorts = ":";
    std::vector<option> longs;
    for (std::size_t index = 0; index < FOptions.size(); ++index) {
        const TOption& entry = FOptions[index];
        if (entry.Short != 0) {
            shorts += entry.Short;
            if (entry.TakesValue) {
                shorts += ':';
            }
        }
        if (entry.Long != nullptr) {
            longs.push_back({entry.Long, entry.TakesValue ? required_argument : no_argument,
                             nullptr, LongCode + static_cast<int>(index)});
        }
    }
    longs.push_back({nullptr, 0, nullptr, 0});

    TResult result;
    const int argc = static_cast<int>(storage.size());
    opterr = 0;
    optind = 0; // glibc: start afresh, also after an earlier parse
    for (;;) {
        const int code = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr);
        if (code == -1) {
            break;
        }
        if (code == '?' || code == ':') {
            result.Problem =
                Problem(argv[optind - 1] != nullptr ? argv[optind - 1] : "", code, optopt);
            result.Options.clear();
            return result;
        }
        const auto entry =
            code >= LongCode
                ? FOptions.begin() + (code - LongCode)
                : std::find_if(FOptions.begin(), FOptions.end(),
                               [code](const TOption& Option) { return Option.Short == code; });
        result.Options.push_back({entry->Id, entry->TakesValue && optarg != nullptr
                                                 ? std::string(optarg)
                                                 : std::string()});
        if (entry->StopsReading) {
            return result;
        }
    }
    for (int index = optind; index < argc; ++index) {
        result.Operands.emplace_back(argv[static_cast<std::size_t>(index)]);
    }
    return result;
}

const std::string* TOptionParser::TResult::Last(int Id) const {
    const auto found = std::find_if(Options.rbegin(), Options.rend(),
                                    [Id](const TGiven& Given) { return Given.Id == Id; });
    return found == Options.rend() ? nullptr : &found->Value;
}

const TOptionParser::TOption* TOptionParser::FindLong(std::string_view Name) const {
    const auto found =
        std::find_if(FOptions.begin(), FOptions.end(), [Name](const TOption& Option) {
            return Option.Long != nullptr && Name == Option.Long;
        });
    return found == FOptions.end() ? nullptr : &*found;
}

const TOptionParser::TOption* TOptionParser::Find(int Id) const {
    const auto found = std::find_if(FOptions.begin(), FOptions.end(),
                                    [Id](const TOption& Option) { return Option.Id == Id; });
    return found == FOptions.end() ? nullptr : &*found;
}

std::string TOptionParser::Problem(std::string_view Argument, int Code, int Unknown) const {
    if (Unknown >= LongCode) {
        const TOption& entry = FOptions[static_cast<std::size_t>(Unknown - LongCode)];
        return Code == ':' ? "option '" + Dashed(entry, true) + "' needs a value"
                           : "option '" + Dashed(entry, true) + "' takes no value";
    }
    if (Unknown != 0) {
        const auto entry =
            std::find_if(FOptions.begin(), FOptions.end(),
                         [Unknown](const TOption& Option) { return Option.Short == Unknown; });
        if (Code == ':' && entry != FOptions.end()) {
            return "option '" + Dashed(*entry, false) + "' needs a value";
        }
        const char given[] = {'-', static_cast<char>(Unknown), '\0'};
        return std::string("unknown option ") + TQuotedText::Of(given);
    }
    // A long option that names none, or the beginning of more than one.
    const std::string_view name = Argument.substr(0, Argument.find('='));
    std::string candidates;
    for (const TOption& entry : FOptions) {
        if (entry.Long != nullptr && name.size() > 2 &&
            std::string_view(entry.Long).starts_with(name.substr(2))) {
            candidates += (candidates.empty() ? "" : ", ") + Dashed(entry, true);
        }
    }
    if (candidates.find(',') != std::string::npos) {
        return std::string("option ") + TQuotedText::Of(name) + " is ambiguous: " + candidates;
    }
    return std::string("unknown option ") + TQuotedText::Of(name);
}
