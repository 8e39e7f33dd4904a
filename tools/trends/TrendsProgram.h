#pragma once

#include "TrendsCommandLine.h"

// What rxp4417-trends does once its arguments are read and the application object exists:
// reads the capture (or opens the port), then shows the window until it is closed, or draws
// the images and ends. Returns the exit status; messages go to standard error.
class TTrendsProgram {
public:
    static constexpr int ExitOk = 0;
    static constexpr int ExitDamaged = 1;
    static constexpr int ExitFailure = 2;

    static int Run(const TTrendsCommandLine& Command);
};
