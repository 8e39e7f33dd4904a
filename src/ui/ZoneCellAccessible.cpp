#include "ZoneCellAccessible.h"

#include "ZoneFrame.h"

#include <QLabel>

TZoneCellAccessible::TZoneCellAccessible(QLabel* Cell)
    : QAccessibleWidget(Cell, QAccessible::StaticText) {}

QString TZoneCellAccessible::text(QAccessible::Text Kind) const {
    if (Kind == QAccessible::Value || Kind == QAccessible::Description) {
        return static_cast<const QLabel*>(widget())->text();
    }
    return QAccessibleWidget::text(Kind);
}

QAccessible::State TZoneCellAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

QAccessibleInterface* TZoneCellAccessible::Factory(const QString& ClassName, QObject* Object) {
    if (ClassName != QLatin1String("QLabel")) {
        return nullptr;
    }
    auto* cell = static_cast<QLabel*>(Object);
    const auto* zone = qobject_cast<const TframeZone*>(cell->parent());
    if (zone == nullptr || cell == zone->lblName) {
        return nullptr;
    }
    return new TZoneCellAccessible(cell);
}
