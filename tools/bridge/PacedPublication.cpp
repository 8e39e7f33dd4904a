#include "PacedPublication.h"

#include "FailureHandler.h"

#include <utility>

TPacedPublication::TPacedPublication(std::chrono::milliseconds Interval,
                                     std::function<bool()> Publisher)
    : FInterval(Interval), FPublish(std::move(Publisher)) {
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout,
                     [this] { CatchAtQtBoundary([this] { Publish(); }); });
}

void TPacedPublication::Changed() {
    if (FTimer.isActive()) {
        return; // the end of the interval publishes it
    }
    const auto now = std::chrono::steady_clock::now();
    if (!FLastAt || now - *FLastAt >= FInterval) {
        Publish();
        return;
    }
    FTimer.start(std::chrono::ceil<std::chrono::milliseconds>(FInterval - (now - *FLastAt)));
}

void TPacedPublication::Now() {
    FTimer.stop();
    Publish();
}

void TPacedPublication::Publish() {
    if (FPublish()) {
        FLastAt = std::chrono::steady_clock::now();
    }
}
