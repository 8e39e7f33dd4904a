#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class TLineEvents;

// Decides when the window's items are stale: no valid frame for Limit while the port is open,
// or the port closed or lost. They are fresh again with the next valid frame. Items shown
// before a reconnect stay stale until a frame comes on the new connection. At the start
// nothing has been shown, and nothing is stale.
//
// The one place that decides it: the alerts follow it, and so may anything that marks old
// values.
class TStaleWatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultLimit{5000};

    explicit TStaleWatch(std::chrono::milliseconds Limit = DefaultLimit, QObject* Parent = nullptr);

    // Takes the port's opening and closing and the frames shown from Line.
    void Follow(const TLineEvents& Line);

    bool IsStale() const { return FStale; }
    // Whether the silence is being timed (the port is open).
    bool Timing() const { return FSilence.isActive(); }

    void LineOpened();
    void LineClosed();
    void ValidFrame();
    // The port has been open Limit without a valid frame; the timer calls it.
    void SilenceElapsed();

signals:
    void Stale();
    void Fresh();

private:
    void SetStale(bool Value);
    // The timer ran out: the silence is over if no frame came since it was set, else it is
    // set again for what is left of the limit from the last frame.
    void TimerElapsed();

    std::chrono::milliseconds FLimit;
    // The last valid frame's time, or the port's opening: the silence is timed from it.
    std::chrono::steady_clock::time_point FLast;
    QTimer FSilence;
    bool FOpen = false;
    bool FStale = false;
};
