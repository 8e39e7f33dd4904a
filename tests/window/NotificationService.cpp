#include "NotificationService.h"

namespace {

const QString ConnectionName = QStringLiteral("test-notification-service");

} // namespace

TNotificationService::TNotificationService(const QString& BusAddress)
    : FBus(QDBusConnection::connectToBus(BusAddress, ConnectionName)) {
    FRegistered = FBus.isConnected() &&
                  FBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                      QDBusConnection::ExportAllSlots) &&
                  FBus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

TNotificationService::~TNotificationService() {
    QDBusConnection::disconnectFromBus(ConnectionName);
}

QStringList TNotificationService::Summaries() const {
    QStringList summaries;
    for (const TNotification& notification : Received) {
        summaries << notification.Summary;
    }
    return summaries;
}

uint TNotificationService::Notify(const QString& Application, uint ReplacesId, const QString& Icon,
                                  const QString& Summary, const QString& Body,
                                  const QStringList& /*Actions*/, const QVariantMap& Hints,
                                  int /*Timeout*/) {
    Received.push_back(
        {Application, Icon, Summary, Body,
         Hints.contains(QStringLiteral("urgency")) ? Hints.value(QStringLiteral("urgency")).toInt()
                                                   : -1,
         Hints.value(QStringLiteral("desktop-entry")).toString(), ReplacesId, ++FLastId});
    return FLastId;
}
