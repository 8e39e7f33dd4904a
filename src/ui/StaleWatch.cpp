#include "StaleWatch.h"

#include "FailureHandler.h"
#include "LineEvents.h"

TStaleWatch::TStaleWatch(std::chrono::milliseconds Limit, QObject* Parent) : QObject(Parent) {
    FSilence.setSingleShot(true);
    FSilence.setInterval(Limit);
    connect(&FSilence, &QTimer::timeout, this,
            [this] { CatchAtQtBoundary([this] { SilenceElapsed(); }); });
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
    FSilence.start();
}

void TStaleWatch::LineClosed() {
    FOpen = false;
    FSilence.stop();
    SetStale(true);
}

// Restarting the timer costs no wake-up: the line's frames never wake the program for it.
void TStaleWatch::ValidFrame() {
    if (FOpen) {
        FSilence.start();
    }
    SetStale(false);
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
