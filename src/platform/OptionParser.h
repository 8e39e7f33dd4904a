#pragma once

#include <string>
#include <string_view>
#include <vector>

// The one reader of the programs' command lines, by the conventions of Linux programs (glibc's
// getopt_long underneath, as coreutils use): long options as --name VALUE or --name=VALUE, a
// unique beginning of a long name for the whole name, short options bundled (-qv) and with
// their values attached or apart (-pVALUE, -p VALUE), options and operands in any order, and
// "--" ending the options. What is wrong is said in one wording for every program (getopt's own
// messages are kept quiet), what the user typed quoted as every message of ours quotes it, for
// the caller to print with the "Try 'PROGRAM --help'." line.
class TOptionParser {
public:
    struct TOption {
        int Id;           // the caller's name for the option
        const char* Long; // without the dashes; nullptr for a short option only
        char Short = 0;   // 0: none
        bool TakesValue = false;
        // An option that answers by itself (--help, --version): reading stops at it, so that
        // what follows is neither looked at nor wrong.
        bool StopsReading = false;
    };
    struct TGiven {
        int Id;
        std::string Value; // empty for an option without a value
    };
    struct TResult {
        std::vector<TGiven> Options; // in the order given
        std::vector<std::string> Operands;
        std::string Problem; // empty when the command line is well formed

        // Whether the option Id was given, and the value it was given last (nullptr if never).
        bool Has(int Id) const { return Last(Id) != nullptr; }
        const std::string* Last(int Id) const;
    };

    explicit TOptionParser(std::vector<TOption> Options);

    // Arguments as main() has them, the program's name first; they are left as they were.
    TResult Parse(int Argc, const char* const* Argv) const;
    TResult Parse(const std::vector<std::string>& Arguments) const;

    // The option of the long name Name, exactly; nullptr when there is none. For readers of
    // the same options from elsewhere (a configuration file of key = value lines).
    const TOption* FindLong(std::string_view Name) const;
    // The option Id; nullptr when there is none.
    const TOption* Find(int Id) const;

private:
    std::string Problem(std::string_view Argument, int Code, int Unknown) const;

    std::vector<TOption> FOptions;
};
