#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// The desktop's notification service as the test plays it: it owns
// org.freedesktop.Notifications on a bus and records every notification it is sent.
class TNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct TNotification {
        QString Application;
        QString Icon;
        QString Summary;
        QString Body;
        int Urgency = -1;
        QString DesktopEntry;
        uint ReplacesId = 0;
        // What the service answered: the notification's id.
        uint Id = 0;
    };

    explicit TNotificationService(const QString& BusAddress);
    ~TNotificationService() override;

    bool Registered() const { return FRegistered; }
    std::vector<TNotification> Received;
    // The summaries received, in order.
    QStringList Summaries() const;

public slots:
    uint Notify(const QString& Application, uint ReplacesId, const QString& Icon,
                const QString& Summary, const QString& Body, const QStringList& Actions,
                const QVariantMap& Hints, int Timeout);

private:
    QDBusConnection FBus;
    bool FRegistered = false;
    uint FLastId = 0;
};
