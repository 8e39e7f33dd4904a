#include "StaleWatch.h"

#include "FailureHandler.h"
#include "LineEvents.h"

TStaleWatch::TStaleWatch(std::chrono::milliseconds Limit, QObject* Parent)
    : QObject(Parent), FLimit(Limit) {
    FSilence.setSingleShot(true);
    connect(&FSilence, &QTimer::timeout, this,
            [this] { CatchAtQtBoundary([this] { TimerElapsed(); }); });
}

void TStaleWatch::Follow(const TLineEvents& Line) {
    connect(&Line, &TLineEvents::Opened, this,
            [this] { CatchAtQtBoundary([this] { LineOpened(); }); });
    connect(&Line, &TLineEvents::Closed, this,
            [this] { CatchAtQtBoundary([this] { LineClosed(); }); });
    connect(&Line, &TLineEvents::FrameShown, this,
            [this] { CatchAtQtBoundary([this] { ValidFrame(); }); });
}

void TStaleWatch::LineOpened() {
    FOpen = true;
    FLast = std::chrono::steady_clock::now();
    FSilence.start(FLimit);
}

void TStaleWatch::LineClosed() {
    FOpen = false;
    FSilence.stop();
    SetStale(true);
}

// A frame only notes its time: the timer, set once for the limit, is set again when it runs
// out, rather than taken off and put back with the event loop on every frame.
void TStaleWatch::ValidFrame() {
    if (FOpen) {
        FLast = std::chrono::steady_clock::now();
        if (!FSilence.isActive()) {
            FSilence.start(FLimit);
        }
    }
    SetStale(false);
}

void TStaleWatch::TimerElapsed() {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        FLast + FLimit - std::chrono::steady_clock::now());
    if (FOpen && left.count() > 0) {
        FSilence.start(left);
        return;
    }
    SilenceElapsed();
}

void TStaleWatch::SilenceElapsed() {
    // The silence of a closed port is no news: its closing made the items stale.
    if (FOpen) {
        FSilence.stop();
        SetStale(true);
    }
}

void TStaleWatch::SetStale(bool Value) {
    if (FStale == Value) {
        return;
    }
    FStale = Value;
    if (FStale) {
        emit Stale();
    } else {
        emit Fresh();
    }
}
