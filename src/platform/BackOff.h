#pragma once

#include <functional>

// The delays between attempts to reach something that went away (a serial device unplugged,
// a broker restarted): short at first, so that a brief outage ends soon after it is mended,
// doubling to a ceiling, so that a long one costs little; each delay spread by a random
// fraction, so that many programs that lost the same thing at once do not all return at the
// same moment.
class TBackOff {
public:
    struct TPolicy {
        double FirstS; // the first delay
        double LastS;  // the ceiling the doubling stops at
        double Spread; // each delay is taken from (1 - Spread) to (1 + Spread) times its value
    };
    // A number from 0 to 1; the default draws it from a generator seeded by the system.
    using TRandom = std::function<double()>;

    explicit TBackOff(TPolicy Policy, TRandom Random = {});

    // The delay before the next attempt, in seconds; the one after it is twice as long, up to
    // the ceiling.
    double Next();
    // The same, in whole milliseconds, for a timer.
    int NextMs();
    // After a success: the next delay is the first one again.
    void Reset();

private:
    TPolicy FPolicy;
    TRandom FRandom;
    double FDelayS;
};

// The delays between tries to open a serial line that went away (an adapter unplugged):
// 0.25 s doubling to 2 s, so that a replugged adapter is read again within two seconds. Not
// spread: a line is one panel's, and no other program waits for the same one.
inline constexpr TBackOff::TPolicy SerialReopenPolicy = {.FirstS = 0.25, .LastS = 2, .Spread = 0};
