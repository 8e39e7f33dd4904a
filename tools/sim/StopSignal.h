#pragma once

#include <chrono>

// SIGINT, SIGTERM and SIGHUP end the simulator cleanly: the handler only
// notes the request, and the waits below wake up for it.
class TStopSignal {
public:
    static void Install();
    static bool Requested();
    // Becomes readable once a stop has been requested; for poll().
    static int Fd();
    // False when a stop was requested before Deadline.
    static bool SleepUntil(std::chrono::steady_clock::time_point Deadline);
};
