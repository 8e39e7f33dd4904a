#pragma once

#include <stdexcept>
#include <string>

// A broken programming contract, reported like any other failure: its message names
// the place that found it, "Assertion failure (<source file>, line <n>)".
class EAssertionFailed : public std::runtime_error {
public:
    EAssertionFailed(const char* File, int Line)
        : std::runtime_error("Assertion failure (" + std::string(File) + ", line " +
                             std::to_string(Line) + ")") {}
};
