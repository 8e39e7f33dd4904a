#pragma once

#include <string_view>

// What every program of the project does with its command line, as Linux programs do:
// --version prints the name and the version; a usage error is one line naming the problem
// and one saying where the help is, on standard error, with exit status 2. The command lines
// themselves are read by TOptionParser, and each program's help is its own hand-written text,
// which names the program as it is typed, not by the path it was started from.
class TCommandLineConventions {
public:
    static constexpr int ExitUsage = 2;

    // "PROGRAM VERSION" on standard output.
    static void PrintVersion(const char* Program);
    // "PROGRAM: PROBLEM" and "Try 'PROGRAM --help'." on standard error; returns ExitUsage.
    static int UsageError(const char* Program, std::string_view Problem);
};
