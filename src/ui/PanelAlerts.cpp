#include "PanelAlerts.h"

#include "DesktopNotifier.h"
#include "FailureHandler.h"
#include "LineEvents.h"
#include "PanelTables.h"
#include "StaleWatch.h"
#include "StatusViews.h"

#include <QByteArrayView>
#include <QWidget>

#include <cstddef>

namespace {

// The frames' stop and their return are one subject: the return takes the stop's place.
const QString DataSubject = QStringLiteral("data");
const QString NoDataText = QStringLiteral("Нет данных от панели");
const QString DataAgainText = QStringLiteral("Данные от панели снова поступают");

QString FromUtf8(std::string_view Text) {
    return QString::fromUtf8(QByteArrayView(Text));
}

} // namespace

TPanelAlerts::TPanelAlerts(const QWidget& Window, const TLineEvents& Line,
                           const TStaleWatch& Staleness, TDesktopNotifier& Notifier,
                           QObject* Parent)
    : QObject(Parent), FWindow(Window), FNotifier(Notifier) {
    connect(&Line, &TLineEvents::FrameShown, this, [this](const TStatusViews& Views) {
        CatchAtQtBoundary([this, &Views] { FrameShown(Views); });
    });
    connect(&Staleness, &TStaleWatch::Stale, this,
            [this] { CatchAtQtBoundary([this] { Stale(); }); });
    connect(&Staleness, &TStaleWatch::Fresh, this,
            [this] { CatchAtQtBoundary([this] { Fresh(); }); });
}

bool TPanelAlerts::Watched() const {
    return FWindow.isActiveWindow();
}

void TPanelAlerts::FrameShown(const TStatusViews& Views) {
    const bool tell = !Watched();
    for (std::size_t i = 0; i < FAlarms.size(); ++i) {
        const std::string_view alarm = Views.Zones[i].Alarm.Text;
        const bool inAlarm = !alarm.empty();
        if (tell && inAlarm && !FAlarms[i]) {
            FNotifier.Notify(QStringLiteral("zone %1").arg(i + 1),
                             QStringLiteral("Зона %1: %2").arg(i + 1).arg(FromUtf8(alarm)),
                             TDesktopNotifier::TUrgency::Critical);
        }
        FAlarms[i] = inAlarm;
    }
    // Bits above the ten troubles name nothing the window shows.
    const auto appeared = static_cast<std::uint16_t>(Views.Troubles & ~FTroubles);
    for (std::size_t bit = 0; bit < TroubleNames.size(); ++bit) {
        if (tell && (appeared & (1u << bit)) != 0) {
            FNotifier.Notify(QStringLiteral("trouble %1").arg(bit), FromUtf8(TroubleNames[bit]),
                             TDesktopNotifier::TUrgency::Normal);
        }
    }
    FTroubles = Views.Troubles;
}

void TPanelAlerts::Stale() {
    if (!Watched()) {
        FNotifier.Notify(DataSubject, NoDataText, TDesktopNotifier::TUrgency::Normal);
        FStopTold = true;
    }
}

void TPanelAlerts::Fresh() {
    if (FStopTold && !Watched()) {
        FNotifier.Notify(DataSubject, DataAgainText, TDesktopNotifier::TUrgency::Low);
    }
    FStopTold = false;
}
