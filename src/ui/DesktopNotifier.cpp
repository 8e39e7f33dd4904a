#include "DesktopNotifier.h"

#include "FailureHandler.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString ApplicationName = QStringLiteral("Монитор RXP4417");
// The icon and menu entry the package installs.
const QString DesktopEntry = QStringLiteral("rxp4417-monitor");
// The service's own time for a notification to stay.
constexpr qint32 ServerTimeout = -1;

} // namespace

TDesktopNotifier::TDesktopNotifier(QString BusAddress, QObject* Parent)
    : QObject(Parent), FBusAddress(std::move(BusAddress)),
      FConnectionName(
          QStringLiteral("rxp4417-notifications-%1").arg(reinterpret_cast<quintptr>(this))) {}

TDesktopNotifier::~TDesktopNotifier() {
    if (FBus && !FBusAddress.isEmpty()) {
        QDBusConnection::disconnectFromBus(FConnectionName);
    }
}

void TDesktopNotifier::Notify(const QString& Subject, const QString& Summary, TUrgency Urgency) {
    if (!FBus) {
        FBus = FBusAddress.isEmpty() ? QDBusConnection::sessionBus()
                                     : QDBusConnection::connectToBus(FBusAddress, FConnectionName);
    }
    if (!FBus->isConnected()) {
        SayOnce(QStringLiteral("no session bus (%1)").arg(FBus->lastError().message()));
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(Urgency)));
    hints.insert(QStringLiteral("desktop-entry"), DesktopEntry);
    call << ApplicationName << FShown.value(Subject, 0) << DesktopEntry << Summary << QString()
         << QStringList() << hints << ServerTimeout;
    auto* watcher = new QDBusPendingCallWatcher(FBus->asyncCall(call), this);
    ++FUnanswered;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, Subject](QDBusPendingCallWatcher* Finished) {
                CatchAtQtBoundary([this, &Subject, Finished] {
                    Finished->deleteLater();
                    --FUnanswered;
                    const QDBusPendingReply<quint32> reply = *Finished;
                    if (reply.isError()) {
                        SayOnce(reply.error().message());
                    } else {
                        FShown.insert(Subject, reply.value());
                    }
                });
            });
}

void TDesktopNotifier::SayOnce(const QString& Problem) {
    if (FSaid) {
        return;
    }
    FSaid = true;
    std::fprintf(stderr, "%s: desktop notifications are not shown: %s\n",
                 program_invocation_short_name, Problem.toLocal8Bit().constData());
}
