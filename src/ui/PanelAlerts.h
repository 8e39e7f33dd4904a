#pragma once

#include <QObject>
#include <array>
#include <cstdint>

class QWidget;
class TDesktopNotifier;
class TLineEvents;
class TStaleWatch;
class TStatusViews;

// Tells the desktop, in one line each, what a technician must not miss while the window is
// not the active one: a zone going into alarm («Зона 3: Тревога»), a trouble condition
// appearing («Нет сети 220В»), and the panel's frames stopping («Нет данных от панели»).
// One notification per change, in the place of the last one about the same zone, trouble or
// stop; a change back to normal says nothing, except the frames' return after their stop was
// told. While the window is active it says nothing: the
// technician is looking at it.
class TPanelAlerts : public QObject {
    Q_OBJECT

public:
    TPanelAlerts(const QWidget& Window, const TLineEvents& Line, const TStaleWatch& Staleness,
                 TDesktopNotifier& Notifier, QObject* Parent = nullptr);

private:
    void FrameShown(const TStatusViews& Views);
    void Stale();
    void Fresh();
    bool Watched() const;

    const QWidget& FWindow;
    TDesktopNotifier& FNotifier;
    // What the last frame shown said: the window starts with no alarm and no trouble.
    std::array<bool, 6> FAlarms{};
    std::uint16_t FTroubles = 0;
    bool FStopTold = false;
};
