// What a screen reader is told of the window, read through Qt's accessibility interface, and
// the keyboard's way through it.

#include "WindowFixture.h"

#include "BitmaskEditorUnit.h"
#include "Button.h"
#include "StatusFields.h"
#include "ZoneFrame.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using Accessibility = WindowFixture;

// Falls back to a marker string when Qt has no accessibility interface for the object, so a
// comparison with the expected text fails with something readable instead of a null dereference.
// The parameter is non-const because queryAccessibleInterface takes a plain QObject pointer.
QString Read(QObject* Item, QAccessible::Text Kind = QAccessible::Name) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(Item);
    return item != nullptr ? item->text(Kind) : QStringLiteral("(no interface)");
}

} // namespace

TEST_F(Accessibility, EveryValueBoxIsNamedByItsCaption) {
    CreateWindow();
    // Each row holds a pointer to a member of TForm1, not a widget, so the table names the boxes
    // without touching the form. A new value box needs a row here to be covered.
    const struct {
        const char* Item;
        QLineEdit* TForm1::*Box;
        const char* Name;
    } rows[] = {
        {"temperature", &TForm1::edTemperature, "Температура (°C)"},
        {"balance", &TForm1::edBalance, "Баланс"},
        {"modem state", &TForm1::edModemState, "Состояние модема"},
        {"GSM level", &TForm1::edGsmLevel, "Уровень сигнала"},
        {"supply voltage", &TForm1::edVoltage, "Напряжение питания (В)"},
        {"what the panel is sending", &TForm1::edState, "Что отправляет централь"},
        {"time to the end", &TForm1::edTimeToEndOperation, "Время до конца операции (сек)"},
        {"events in the log", &TForm1::edEventsInLog, "Событий в журнале"},
        {"time", &TForm1::edTime, "Время"},
        {"bytes", &TForm1::edByteCount, "Байтов"},
        {"frames", &TForm1::edPacketCount, "Пакетов"},
        {"group 1", &TForm1::edGroup1, "Группа 1"},
        {"group 2", &TForm1::edGroup2, "Группа 2"},
    };
    TStatusFields fields;
    // 23 is picked up again after the loop, where the temperature box must report exactly that
    // text.
    fields.Temperature = 23;
    Feed(FrameOf(fields));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Item);
        // The member pointer is applied to the dereferenced form, which yields this window's own
        // box for the row.
        QLineEdit* box = (*Form).*row.Box;
        EXPECT_EQ(Read(box), QString::fromUtf8(row.Name));
        // Compares the box with itself, so it would also hold if both sides were empty; the
        // literal check on the temperature after the loop rules that out for one box.
        EXPECT_EQ(Read(box, QAccessible::Value), box->text()) << "and its value is what it shows";
    }
    EXPECT_EQ(Read(Form->edTemperature, QAccessible::Value), QStringLiteral("23"));
    EXPECT_EQ(Read(Form->cbPort), QStringLiteral("Порт"));
    EXPECT_EQ(Read(Form->btnConnect), QStringLiteral("Подключиться"));
}

TEST_F(Accessibility, EachZoneCellIsNamedByZoneAndRowAndReadsWhatItShows) {
    CreateWindow();
    TStatusFields fields;
    // Bit 0 stands for zone 1, so 0b000100 marks zone 3 alone. The enabled mask 0b111011 has just
    // that bit clear, which makes zone 3 the one shown as bypassed.
    fields.ZoneAlarmMask = 0b000100;
    fields.ZoneFaultMask = 0b000100;
    fields.ZoneEnabledMask = 0b111011;
    Feed(FrameOf(fields));

    for (int zone = 1; zone <= 6; ++zone) {
        SCOPED_TRACE(zone);
        // Zones are numbered from 1 in the captions but stored from 0: zone 3 is FZones[2].
        TframeZone* frameZone = Form->FZones[static_cast<std::size_t>(zone - 1)];
        const QString prefix = QStringLiteral("Зона %1").arg(zone);
        EXPECT_EQ(Read(frameZone->lblName), prefix);
        EXPECT_EQ(Read(frameZone->stState), prefix + QStringLiteral(", состояние линии"));
        EXPECT_EQ(Read(frameZone->stAlarm), prefix + QStringLiteral(", тревога"));
        EXPECT_EQ(Read(frameZone->stMasked), prefix + QStringLiteral(", обход"));
        EXPECT_EQ(Read(frameZone->stVoltage), prefix + QStringLiteral(", напряжение линии (В)"));
        for (QLabel* cell :
             {frameZone->stState, frameZone->stAlarm, frameZone->stMasked, frameZone->stVoltage}) {
            // The trace gives only the zone number, so the cell's object name is added to tell
            // which of the four failed.
            EXPECT_EQ(Read(cell, QAccessible::Value), cell->text())
                << cell->objectName().toStdString();
            EXPECT_EQ(Read(cell, QAccessible::Description), cell->text());
        }
    }
    // The loop only compares cells with their own text; these literals tie the text to the masks
    // that were fed in. Zone 3 has its alarm and fault bits set and its enabled bit clear, so all
    // three cells must speak.
    const TframeZone* third = Form->FZones[2];
    EXPECT_EQ(Read(third->stAlarm, QAccessible::Value), QStringLiteral("Тревога"));
    EXPECT_EQ(Read(third->stMasked, QAccessible::Value), QStringLiteral("Обход"));
    EXPECT_EQ(Read(third->stState, QAccessible::Value), QStringLiteral("КЗ"));
    // Zone 1 has its alarm bit clear, so its cell reads as empty. A null QString compares equal to
    // an empty one.
    EXPECT_EQ(Read(Form->FZones[0]->stAlarm, QAccessible::Value), QString());
}

TEST_F(Accessibility, TheTroubleBoxesKeepTheirCaptions) {
    CreateWindow();
    const QList<QCheckBox*> boxes = Form->frameTroubleBitmask->findChildren<QCheckBox*>();
    int shown = 0;
    for (const QCheckBox* box : boxes) {
        // isHidden asks about the box itself, whereas isVisible would also be false for every box
        // while the window is not on screen.
        if (box->isHidden()) {
            continue; // the template
        }
        ++shown;
        // The cast only satisfies Read's non-const parameter; the box is not changed.
        EXPECT_EQ(Read(const_cast<QCheckBox*>(box)), box->text());
    }
    // Without the count, the loop would pass with no boxes found at all.
    EXPECT_EQ(shown, 10);
}

// The keyboard starts at the port list and goes on to the button, as it always did; from
// there on through every box that takes the focus in the order the window reads, and around.
TEST_F(Accessibility, TabFollowsTheReadingOrderFromThePortList) {
    Ports = {QStringLiteral("/dev/ttyRXP-none-1")};
    CreateWindow();
    Form->show();
    Form->activateWindow();
    // Keyboard focus belongs to the active window, so focusWidget is not dependable before this
    // wait succeeds. Both checks are fatal because the walk below means nothing from another
    // starting point.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_EQ(QApplication::focusWidget(), Form->cbPort);
    // The port list stands at both ends so that the last step checks the wrap: 16 entries make 15
    // presses of Tab, the fifteenth going from edTime back to cbPort.
    const std::vector<QWidget*> ring = {Form->cbPort,
                                        Form->btnConnect,
                                        Form->edByteCount,
                                        Form->edPacketCount,
                                        Form->edGroup1,
                                        Form->edGroup2,
                                        Form->edTemperature,
                                        Form->edBalance,
                                        Form->edModemState,
                                        Form->edGsmLevel,
                                        Form->edVoltage,
                                        Form->edState,
                                        Form->edTimeToEndOperation,
                                        Form->edEventsInLog,
                                        Form->edTime,
                                        Form->cbPort};
    for (std::size_t i = 1; i < ring.size(); ++i) {
        SCOPED_TRACE(ring[i - 1]->objectName().toStdString() + " then Tab");
        // The key goes to whatever really holds the focus, not to ring[i - 1], so the walk follows
        // the window's actual order even after a mismatch.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), ring[i])
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : std::string("nothing"));
    }
    // The walk has ended on the port list, so one step back must cross the wrap the other way and
    // land on the last box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Form->edTime) << "Shift+Tab goes back";
    EXPECT_TRUE(Boxes.empty());
}
