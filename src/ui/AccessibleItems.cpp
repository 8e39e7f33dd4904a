#include "AccessibleItems.h"

#include "Button.h"
#include "ItemCaptions.h"
#include "MainForm.h"
#include "ZoneCellAccessible.h"
#include "ZoneFrame.h"

#include <QAccessible>
#include <QByteArrayView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <initializer_list>
#include <string_view>

namespace {

QString FromUtf8(std::string_view Text) {
    return QString::fromUtf8(QByteArrayView(Text));
}

void InstallZoneCellFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&TZoneCellAccessible::Factory);
        return true;
    }();
    (void)installed;
}

} // namespace

void TAccessibleItems::Apply(TForm1& Form) {
    InstallZoneCellFactory();

    const std::pair<QWidget*, QString> captions[] = {
        {Form.edTemperature, FromUtf8(ItemCaptions::Temperature)},
        {Form.edBalance, FromUtf8(ItemCaptions::Balance)},
        {Form.edModemState, FromUtf8(ItemCaptions::ModemState)},
        {Form.edGsmLevel, FromUtf8(ItemCaptions::GsmLevel)},
        {Form.edVoltage, FromUtf8(ItemCaptions::SupplyVoltage)},
        {Form.edState, QStringLiteral("Что отправляет централь")},
        {Form.edTimeToEndOperation, FromUtf8(ItemCaptions::TimeToEndOperation)},
        {Form.edEventsInLog, FromUtf8(ItemCaptions::EventsInLog)},
        {Form.edTime, FromUtf8(ItemCaptions::Time)},
        {Form.cbPort, Form.Label21->text()},
        {Form.edByteCount, Form.Label12->text()},
        {Form.edPacketCount, Form.Label10->text()},
        {Form.edGroup1, FromUtf8(ItemCaptions::Group1)},
        {Form.edGroup2, FromUtf8(ItemCaptions::Group2)},
    };
    for (const auto& [item, caption] : captions) {
        item->setAccessibleName(caption);
    }

    for (std::size_t i = 0; i < Form.FZones.size(); ++i) {
        TframeZone* zone = Form.FZones[i];
        const QString name = QStringLiteral("Зона %1").arg(i + 1);
        zone->lblName->setAccessibleName(name);
        const std::pair<QLabel*, const char*> rows[] = {
            {zone->stState, "состояние линии"},
            {zone->stAlarm, "тревога"},
            {zone->stMasked, "обход"},
            {zone->stVoltage, "напряжение линии (В)"},
        };
        for (const auto& [cell, row] : rows) {
            cell->setAccessibleName(name + QStringLiteral(", ") + QString::fromUtf8(row));
        }
    }

    // The reading order: the left column, the middle one (the zones below them take no focus),
    // then the right one. Qt's chain is a ring: the last box leads back to the first.
    QWidget* const readingOrder[] = {
        Form.edTemperature,
        Form.edBalance,
        Form.edModemState,
        Form.edGsmLevel,
        Form.edVoltage,
        Form.edState,
        Form.edTimeToEndOperation,
        Form.edEventsInLog,
        Form.edTime,
        Form.cbPort,
        Form.btnConnect,
        Form.edByteCount,
        Form.edPacketCount,
        Form.edGroup1,
        Form.edGroup2,
    };
    for (std::size_t i = 1; i < std::size(readingOrder); ++i) {
        QWidget::setTabOrder(readingOrder[i - 1], readingOrder[i]);
    }
}
