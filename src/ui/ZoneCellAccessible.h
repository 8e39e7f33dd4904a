#pragma once

#include <QAccessibleWidget>

class QLabel;

// What a screen reader is told of a zone's cell: its name says the zone and the row
// («Зона 3, тревога»), and its value and description the text it shows («Тревога»). A label
// with a name of its own would hide its text behind the name.
class TZoneCellAccessible : public QAccessibleWidget {
public:
    explicit TZoneCellAccessible(QLabel* Cell);

    QString text(QAccessible::Text Kind) const override;
    QAccessible::State state() const override;

    // Serves the zones' cells (QLabels inside a TframeZone, its number aside); for
    // QAccessible::installFactory.
    static QAccessibleInterface* Factory(const QString& ClassName, QObject* Object);
};
