#include "BridgeCommandLine.h"

#include "BridgeConfigFile.h"
#include "BridgeOptionChecks.h"
#include "BridgeOptionTable.h"
#include "BridgeOptionValues.h"
#include "QuotedText.h"

#include <algorithm>
#include <getopt.h>
#include <vector>

namespace {

// A line on the command line replaces the file's, whichever of --port and --tcp each gives.
bool IsLine(const TGivenOption& Given) {
    return Given.Option == OptPort || Given.Option == OptTcp;
}

} // namespace

TBridgeCommandLine::TResult TBridgeCommandLine::Parse(int Argc, char* const* Argv) {
    std::vector<option> longOptions;
    for (const TOptionName& name : TBridgeOptionTable::Entries()) {
        longOptions.push_back(
            {name.Name, name.TakesValue ? required_argument : no_argument, nullptr, name.Option});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    TResult result;
    std::vector<TGivenOption> commandLine;
    std::string config;
    opterr = 0; // the messages are ours, on one line
    optind = 0; // GNU getopt starts afresh, should it have been used before
    int choice;
    while ((choice = getopt_long(Argc, Argv, ":hqv", longOptions.data(), nullptr)) != -1) {
        const char* given = Argv[optind - 1];
        switch (choice) {
        case 'h':
        case OptHelp:
            result.Action = TAction::Help;
            return result;
        case OptVersion:
            result.Action = TAction::Version;
            return result;
        case 'q':
            commandLine.push_back({OptQuiet, {}, {}});
            break;
        case 'v':
            commandLine.push_back({OptVerbose, {}, {}});
            break;
        case OptConfig:
            config = optarg;
            break;
        case ':':
            result.Problem = "option " + TQuotedText::Of(given) + " needs a value";
            return result;
        case '?':
            if (optopt >= OptPort) {
                result.Problem = std::string("option '--") +
                                 TBridgeOptionTable::Of(static_cast<TBridgeOption>(optopt)).Name +
                                 "' takes no value";
            } else if (optopt != 0) {
                result.Problem = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
            } else {
                result.Problem = "unknown option " + TQuotedText::Of(given);
            }
            return result;
        default: {
            const auto option = static_cast<TBridgeOption>(choice);
            commandLine.push_back(
                {option, TBridgeOptionTable::Of(option).TakesValue ? optarg : "", {}});
            break;
        }
        }
    }
    if (optind < Argc) {
        result.Problem = "unexpected argument " + TQuotedText::Of(Argv[optind]);
        return result;
    }

    try {
        std::vector<TGivenOption> given;
        if (!config.empty()) {
            given = TBridgeConfigFile::Read(config);
        }
        if (std::any_of(commandLine.begin(), commandLine.end(), IsLine)) {
            std::erase_if(given, IsLine);
        }
        // The command line comes last, so that it wins.
        given.insert(given.end(), commandLine.begin(), commandLine.end());
        TBrokerUrl::TGiven url;
        bool quiet = false;
        bool verbose = false;
        for (const TGivenOption& option : given) {
            try {
                TBridgeOptionValues::Apply(option.Option, option.Value, result.Options, url);
            } catch (const TOptionProblem& Problem) {
                throw TOptionProblem{option.Where + Problem.Problem};
            }
            quiet = quiet || (option.Option == OptQuiet && option.Where.empty());
            verbose = verbose || (option.Option == OptVerbose && option.Where.empty());
        }
        if (quiet && verbose) {
            throw TOptionProblem{"give --quiet or --verbose, not both"};
        }
        TBridgeOptionChecks::Complete(result.Options, url);
    } catch (const TOptionProblem& Problem) {
        result.Problem = Problem.Problem;
        return result;
    }
    result.Action = TAction::Run;
    return result;
}
