#include "BridgeCommandLine.h"

#include "BridgeConfigFile.h"
#include "BridgeOptionChecks.h"
#include "BridgeOptionTable.h"
#include "BridgeOptionValues.h"
#include "QuotedText.h"

#include <algorithm>
#include <vector>

namespace {

// A line on the command line replaces the file's, whichever of --port and --tcp each gives.
bool IsLine(const TGivenOption& Given) {
    return Given.Option == OptPort || Given.Option == OptTcp;
}

} // namespace

TBridgeCommandLine::TResult TBridgeCommandLine::Parse(int Argc, const char* const* Argv) {
    TResult result;
    const TOptionParser::TResult read = TBridgeOptionTable::Parser().Parse(Argc, Argv);
    if (!read.Problem.empty()) {
        result.Problem = read.Problem;
        return result;
    }
    std::vector<TGivenOption> commandLine;
    std::string config;
    for (const TOptionParser::TGiven& option : read.Options) {
        switch (option.Id) {
        case OptHelp:
            result.Action = TAction::Help;
            return result;
        case OptVersion:
            result.Action = TAction::Version;
            return result;
        case OptConfig:
            config = option.Value;
            break;
        default:
            commandLine.push_back({static_cast<TBridgeOption>(option.Id), option.Value, {}});
            break;
        }
    }
    if (!read.Operands.empty()) {
        result.Problem = "unexpected argument " + TQuotedText::Of(read.Operands.front());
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
