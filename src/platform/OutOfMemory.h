#pragma once

#include <exception>

// Running out of memory ends every program of the project the same way: one line on standard
// error, "PROGRAM: out of memory", and exit status 1. Whatever was still to be done (a box to
// show, a line to finish, the destructors on the way out) would need memory too and could fail
// again where nothing catches it, so the program ends where the failure is caught: what
// standard output holds is written out, nothing else runs.
//
// The failure is caught where every other one is (CatchAtQtBoundary hands it to ReportFailure,
// which ends the program here); one that no handler catches (escaping main, or thrown where it
// cannot travel on) ends the program the same way instead of aborting it.
class TOutOfMemory {
public:
    // Names the program in the line and takes over the end of a failure nothing caught. Call
    // first in main.
    static void Install(const char* Program) noexcept;

    static bool Is(const std::exception& Failure) noexcept;
    // The line, then exit status 1.
    [[noreturn]] static void Exit() noexcept;
};
