#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// Shows one-line notifications on the desktop through its notification service
// (org.freedesktop.Notifications on the session bus). Nothing waits for the service: each call
// is sent and its answer taken when it comes. Without a bus or a service nothing is shown, and
// standard error says so once. Each notification is about a subject (a zone's alarm, a
// trouble): a new one about the same subject takes the place of the one shown before, so that
// a zone going in and out of alarm leaves one notification on the desktop, not one per change.
class TDesktopNotifier : public QObject {
    Q_OBJECT

public:
    enum class TUrgency : unsigned char { Low = 0, Normal = 1, Critical = 2 };

    // The session bus, or the bus at BusAddress. Reached at the first notification, not
    // before: a window that has nothing to say never waits for the bus.
    explicit TDesktopNotifier(QString BusAddress = {}, QObject* Parent = nullptr);
    ~TDesktopNotifier() override;

    void Notify(const QString& Subject, const QString& Summary, TUrgency Urgency);
    // The notifications sent that the service has not answered yet.
    int Unanswered() const { return FUnanswered; }

private:
    void SayOnce(const QString& Problem);

    QString FBusAddress;
    QString FConnectionName;
    std::optional<QDBusConnection> FBus;
    // The service's id of the notification last shown about each subject.
    QHash<QString, quint32> FShown;
    int FUnanswered = 0;
    bool FSaid = false;
};
