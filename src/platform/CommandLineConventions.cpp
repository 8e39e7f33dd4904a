#include "CommandLineConventions.h"

#include <cstdio>

void TCommandLineConventions::PrintVersion(const char* Program) {
    std::printf("%s %s\n", Program, RXP4417_VERSION);
}

int TCommandLineConventions::UsageError(const char* Program, std::string_view Problem) {
    std::fprintf(stderr, "%s: %.*s\nTry '%s --help'.\n", Program, static_cast<int>(Problem.size()),
                 Problem.data(), Program);
    return ExitUsage;
}
