#pragma once

#include <string>
#include <vector>

// One run of an external program, its standard streams taken from and to files.
struct TProgramRun {
    std::vector<std::string> Args; // Args[0] is the program's path
    std::string Stdin = "/dev/null";
    std::string Stdout;    // empty: captured into TProgramResult::Out
    std::string Directory; // empty: the test's own working directory
    // Added to the test's environment, whose locale settings are removed first.
    std::vector<std::string> Environment = {"LC_ALL=C"};
};

struct TProgramResult {
    int ExitCode = -1; // -1 when the program did not exit normally
    std::string Out;
    std::string Err;
};

TProgramResult RunProgram(const TProgramRun& Program);
