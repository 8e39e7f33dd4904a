#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// Something published at most once an interval, and soon after it changed: a change after a
// quiet interval goes out at once, the changes within an interval as one publication at its
// end. The state and the line's health are published so: a burst of frames costs one message
// a second, a lone change no delay.
class TPacedPublication {
public:
    // Publisher: publishes what is current; false when it could not (the broker is away), and
    // then the next change or a Now() tries again.
    TPacedPublication(std::chrono::milliseconds Interval, std::function<bool()> Publisher);

    // What is published changed.
    void Changed();
    // Publishes now, whatever the interval: a reconnect, a regular report.
    void Now();
    // Forgets a publication due at the end of the interval.
    void Stop() { FTimer.stop(); }

private:
    void Publish();

    std::chrono::milliseconds FInterval;
    std::function<bool()> FPublish;
    QTimer FTimer;
    std::optional<std::chrono::steady_clock::time_point> FLastAt;
};
