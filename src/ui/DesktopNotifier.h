#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

// Shows one-line notifications on the desktop through its notification service
// (org.freedesktop.Notifications on the session bus). Nothing waits for the service: each call
// is sent and its answer taken when it comes. Without a bus or a service nothing is shown, and
// standard error says so once.
class TDesktopNotifier : public QObject {
    Q_OBJECT

public:
    enum class TUrgency : unsigned char { Low = 0, Normal = 1, Critical = 2 };

    // The session bus, or the bus at BusAddress. Reached at the first notification, not
    // before: a window that has nothing to say never waits for the bus.
    explicit TDesktopNotifier(QString BusAddress = {}, QObject* Parent = nullptr);
    ~TDesktopNotifier() override;

    void Notify(const QString& Summary, TUrgency Urgency);
    // The notifications sent that the service has not answered yet.
    int Unanswered() const { return FUnanswered; }

private:
    void SayOnce(const QString& Problem);

    QString FBusAddress;
    QString FConnectionName;
    std::optional<QDBusConnection> FBus;
    int FUnanswered = 0;
    bool FSaid = false;
};
