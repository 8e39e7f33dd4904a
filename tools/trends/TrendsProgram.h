#pragma once

#include "TrendsCommandLine.h"

// What rxp4417-trends does once its arguments are read and the application object exists:
// reads the capture (or opens the port), then shows the window until it is closed, or draws
// the images and ends. Returns the exit status; messages go to standard error.
class TTrendsProgram {
public:
    static constexpr int ExitOk = 0;
    // An image drawn from a damaged timed capture; no frame to draw.
    static constexpr int ExitDamaged = 1;
    static constexpr int ExitFailure = 2;

    // Where the frames come from.
    enum class TInput {
        None,          // nowhere yet: the window opens empty, to be given a capture
        StandardInput, // "-", an image to draw, or a pipe or a file redirected to it
        File,
        Port,
    };
    // Started without a file from a desktop, standard input is a terminal or /dev/null,
    // which holds no capture: read only when asked for, or when a pipe or a file is there.
    static TInput InputOf(const TTrendsCommandLine& Command, int StandardInput);

    static int Run(const TTrendsCommandLine& Command);
};
