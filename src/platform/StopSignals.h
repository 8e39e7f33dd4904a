#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

// SIGINT, SIGTERM and SIGHUP taken as events of the Qt event loop, for the programs that read
// a live line without a window: a stop is then handled between two receive events, never
// inside one.
class TStopSignals {
public:
    // Blocks the three signals. Call before any thread starts, so that every thread has them
    // blocked.
    static void Block();

    // OnStop runs on the event loop for each stop request.
    explicit TStopSignals(std::function<void()> OnStop);
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

private:
    std::function<void()> FOnStop;
    int FSignalFd = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
};
