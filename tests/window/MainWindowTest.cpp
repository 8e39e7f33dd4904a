/*
 * Drives the monitor's window through the fixture and checks what the user sees: layout, captions,
 * values, counters and error boxes. The usual path is CreateWindow(), a TStatusFields filled in by
 * hand, FrameOf() to turn it into bytes, Feed() to pass them in, and then the widgets of Form read
 * back. Ports and the settings file are used at start-up, so a test that needs them sets them
 * before CreateWindow(). A frame changes the values at once, while the byte and packet counters
 * move only at the timer's tick. Message boxes are found in Boxes, where tests count them and
 * compare their texts.
 */
#include "WindowFixture.h"

#include "Application.h"
#include "BitmaskEditorUnit.h"
#include "Button.h"
#include "ComPort.h"
#include "SettingsPath.h"
#include "StatusFields.h"
#include "ZoneFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <limits>
#include <stdexcept>

namespace {

using MainWindow = WindowFixture;

// Takes line edits and labels only. For another kind of widget the second cast gives null, which
// is then dereferenced.
QString TextOf(QWidget* Widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(Widget)) {
        return edit->text();
    }
    return qobject_cast<QLabel*>(Widget)->text();
}

} // namespace

TEST_F(MainWindow, CaptionCarriesTheVersion) {
    CreateWindow();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Монитор RXP4417 1.38"));
}

TEST_F(MainWindow, ControlsStandWhereTheLayoutPutsThem) {
    CreateWindow();
    // Geometry is x, y, width and height inside the direct parent, whose object name is Parent. A
    // control moved to another box fails here even if it looks unmoved on the screen.
    struct Row {
        const char* Name;
        const char* Parent;
        QRect Geometry;
    };
    const Row rows[] = {
        {"gbTroubles", "Form1", {16, 16, 273, 225}},
        {"frameTroubleBitmask", "gbTroubles", {16, 24, 233, 185}},
        {"gbTemperature", "Form1", {16, 248, 273, 57}},
        {"edTemperature", "gbTemperature", {136, 20, 89, 21}},
        {"GroupBox2", "Form1", {16, 312, 273, 57}},
        {"edBalance", "GroupBox2", {136, 20, 89, 21}},
        {"GroupBox3", "Form1", {320, 16, 241, 97}},
        {"edModemState", "GroupBox3", {24, 28, 185, 21}},
        {"edGsmLevel", "GroupBox3", {160, 60, 49, 21}},
        {"GroupBox4", "Form1", {320, 136, 241, 169}},
        {"edVoltage", "GroupBox4", {160, 28, 49, 21}},
        {"edState", "GroupBox4", {24, 60, 185, 21}},
        {"Label5", "GroupBox4", {24, 88, 113, 33}},
        {"edTimeToEndOperation", "GroupBox4", {160, 92, 49, 21}},
        {"edEventsInLog", "GroupBox4", {160, 124, 49, 21}},
        {"GroupBox5", "Form1", {320, 312, 241, 57}},
        {"edTime", "GroupBox5", {72, 20, 137, 21}},
        {"GroupBox6", "Form1", {16, 392, 545, 161}},
        {"frameZone1", "GroupBox6", {16, 24, 87, 129}},
        {"GroupBox7", "Form1", {576, 16, 225, 145}},
        {"cbPort", "GroupBox7", {89, 28, 112, 21}},
        {"cbBaudrate", "GroupBox7", {89, 60, 112, 21}},
        {"btnConnect", "GroupBox7", {24, 96, 177, 25}},
        {"edByteCount", "Form1", {680, 188, 113, 21}},
        {"edPacketCount", "Form1", {680, 220, 113, 21}},
        {"edGroup1", "Form1", {648, 444, 145, 21}},
        {"edGroup2", "Form1", {648, 476, 145, 21}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Searches the whole tree below the window by object name. The assertion after it ends the
        // test for a missing control, since the next lines dereference the pointer.
        auto* widget = Form->findChild<QWidget*>(QLatin1String(row.Name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(row.Parent));
        EXPECT_EQ(widget->geometry(), row.Geometry);
    }
    // Labels are compared by position and text, not by size; whether each is large enough is
    // checked in NoCaptionIsClippedOrCovered.
    const struct {
        const char* Name;
        QPoint Position;
        const char* Caption;
    } labels[] = {
        {"Label1", {16, 24}, "Температура (°C)"},
        {"Label2", {16, 24}, "Баланс"},
        {"Label3", {24, 64}, "Уровень сигнала"},
        {"Label4", {24, 32}, "Напряжение питания (В)"},
        {"Label6", {24, 128}, "Событий в журнале"},
        {"Label7", {24, 24}, "Время"},
        {"Label21", {48, 32}, "Порт"},
        {"Label22", {25, 64}, "Скорость"},
        {"Label12", {584, 192}, "Байтов"},
        {"Label10", {584, 224}, "Пакетов"},
        {"Label8", {592, 448}, "Группа 1"},
        {"Label9", {592, 480}, "Группа 2"},
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.Name);
        auto* widget = Form->findChild<QLabel*>(QLatin1String(label.Name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->pos(), label.Position);
        EXPECT_EQ(widget->text(), QString::fromUtf8(label.Caption));
    }
    // The speed's label and list keep their places in the layout but are hidden. isHidden() reads
    // the widget's own flag, so it works although the window is never shown here; isVisible()
    // would be false for everything.
    EXPECT_TRUE(Form->Label22->isHidden());
    EXPECT_TRUE(Form->cbBaudrate->isHidden());
    EXPECT_EQ(Form->btnConnect->text(), QStringLiteral("Подключиться"));
    EXPECT_EQ(Form->btnConnect->Tag, 0);
    EXPECT_EQ(Form->Timer1->interval(), 1000);
    EXPECT_TRUE(Form->Timer1->isActive());
}

TEST_F(MainWindow, NoCaptionIsClippedOrCovered) {
    CreateWindow();
    for (QLabel* label : Form->findChildren<QLabel*>()) {
        if (label->parentWidget()->inherits("TframeZone")) {
            continue; // zone texts are cut to their boxes by design
        }
        SCOPED_TRACE(label->objectName().toStdString());
        // A wrapping label has a given width, so what can be cut is its height at that width. A
        // single-line label is cut when it is narrower than its size hint.
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        } else {
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
        // Only direct children of one parent share its coordinates, so only their geometries can
        // be compared with the label's.
        for (QWidget* sibling :
             label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A hidden widget covers nothing, and a hidden label cannot be covered.
            if (sibling != label && !sibling->isHidden() && !label->isHidden()) {
                EXPECT_FALSE(sibling->geometry().intersects(label->geometry()))
                    << "covered by " << sibling->objectName().toStdString();
            }
        }
    }
    for (QCheckBox* box : Form->frameTroubleBitmask->findChildren<QCheckBox*>()) {
        // The window is not on the screen, so this asks whether the box would be seen if the
        // window were shown. Boxes hidden on purpose are passed over.
        if (box->isVisibleTo(Form.get())) {
            SCOPED_TRACE(box->text().toStdString());
            // The boxes are wider than the frame; their captions must fit inside it.
            EXPECT_LE(box->x() + box->sizeHint().width(), Form->frameTroubleBitmask->width());
        }
    }
    for (QGroupBox* group : Form->findChildren<QGroupBox*>()) {
        SCOPED_TRACE(group->objectName().toStdString());
        // Measured in the group's own font; a title as wide as its box fails too.
        EXPECT_LT(QFontMetrics(group->font()).horizontalAdvance(group->title()), group->width());
    }
    EXPECT_GE(Form->btnConnect->width(), Form->btnConnect->sizeHint().width());
}

// The frames stand side by side with no gap: the first at x 16, the sixth at 16 + 87 * 5 = 451,
// ending at 538 inside a group 545 wide.
TEST_F(MainWindow, ZoneStripHoldsSixFramesEdgeToEdge) {
    CreateWindow();
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        TframeZone* zone = Form->FZones[n - 1];
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->objectName(), QStringLiteral("frameZone%1").arg(n));
        EXPECT_EQ(zone->parentWidget(), Form->GroupBox6);
        EXPECT_EQ(zone->lblName->text(), QString::number(n));
        EXPECT_EQ(zone->geometry(), QRect(16 + 87 * (n - 1), 24, 87, 129));
        EXPECT_FALSE(zone->isHidden());
    }
    // The first frame is reachable both by its own name and through the array, and both must lead
    // to the same object.
    EXPECT_EQ(Form->FZones[0], Form->frameZone1);
}

TEST_F(MainWindow, TroubleColumnShowsTenBoxesThatIgnoreClicks) {
    CreateWindow();
    QList<QCheckBox*> boxes;
    for (QCheckBox* box : Form->frameTroubleBitmask->findChildren<QCheckBox*>()) {
        if (box->isVisibleTo(Form.get())) {
            boxes << box;
        }
    }
    // Stops here if the count is wrong, since front() and back() below need boxes to look at.
    ASSERT_EQ(boxes.size(), 10);
    // findChildren() promises no order from top to bottom, so the boxes are sorted by y, which
    // makes the index the row number.
    std::sort(boxes.begin(), boxes.end(),
              [](QCheckBox* A, QCheckBox* B) { return A->y() < B->y(); });
    EXPECT_EQ(boxes.front()->text(), QStringLiteral("Нет сигнала GSM"));
    EXPECT_EQ(boxes.back()->text(), QStringLiteral("Ошибка GPRS"));
    // The clicks below are meant for visible widgets.
    Form->show();
    for (int i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i]->y(), 19 * i);
        EXPECT_FALSE(boxes[i]->isChecked());
        // The box is unchecked before and after the click, so a click that toggled it would be
        // seen at once.
        QTest::mouseClick(boxes[i], Qt::LeftButton);
        EXPECT_FALSE(boxes[i]->isChecked());
    }
}

// Every box's indicator, the tenth's too, lies whole inside the frame, so that none is cut by
// its edge; the rows stay where the layout puts them.
TEST_F(MainWindow, EveryTroubleIndicatorIsWholeInsideTheFrame) {
    CreateWindow();
    Form->show();
    const TBitmaskEditorFrame* frame = Form->frameTroubleBitmask;
    ASSERT_EQ(frame->size(), QSize(233, 185));
    const QList<QCheckBox*>& boxes = frame->CheckBoxes();
    ASSERT_EQ(boxes.size(), 10);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        QCheckBox* box = boxes[i];
        // The tenth row starts at 19 * 9 = 171, which leaves its indicator 14 pixels of the
        // frame's 185.
        EXPECT_EQ(box->y(), 19 * i);
        // The style works out the indicator's place from the box's current state and size, in the
        // box's own coordinates. It is moved by the box's position to be compared with the frame.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()
                                    ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                                    .translated(box->pos());
        EXPECT_TRUE(frame->rect().contains(indicator))
            << "indicator at y " << indicator.top() << ".." << indicator.bottom()
            << " in a frame of height " << frame->height();
        // A box cannot paint outside its own rectangle, so an indicator that fits the frame but
        // not the box would still be cut.
        EXPECT_TRUE(box->geometry().contains(indicator)) << "and inside its own box";
    }
}

TEST_F(MainWindow, StartsEmptyAndCountsZeroAtTheFirstTick) {
    CreateWindow();
    // Thirteen values, and below them four texts for each of the six zones: 37 items that must be
    // empty before the first frame.
    QList<QWidget*> items = {Form->edTime,        Form->edTemperature, Form->edModemState,
                             Form->edGsmLevel,    Form->edVoltage,     Form->edTimeToEndOperation,
                             Form->edEventsInLog, Form->edState,       Form->edGroup1,
                             Form->edGroup2,      Form->edBalance,     Form->edByteCount,
                             Form->edPacketCount};
    for (TframeZone* zone : Form->FZones) {
        items << zone->stState << zone->stAlarm << zone->stMasked << zone->stVoltage;
    }
    for (QWidget* item : items) {
        SCOPED_TRACE(item->objectName().toStdString());
        EXPECT_TRUE(TextOf(item).isEmpty());
    }
    // The tick is called directly instead of waited for. It turns the empty counters into "0", so
    // empty means not yet refreshed, not zero.
    Form->Timer1Timer(Form->Timer1);
    EXPECT_EQ(Form->edByteCount->text(), QStringLiteral("0"));
    EXPECT_EQ(Form->edPacketCount->text(), QStringLiteral("0"));
}

TEST_F(MainWindow, FrameFillsEveryItemAndTheTickShowsTheCounters) {
    CreateWindow();
    TStatusFields f;
    f.Hours = 7;
    f.Minutes = 5;
    f.Seconds = 0;
    f.Day = 9;
    f.Month = 3;
    f.Year = 9;
    // The two masks are read together: a fault with the break bit is an open line, a fault without
    // it is a short. Zone 1 has its break bit set but no fault, and so must still read as normal.
    f.ZoneFaultMask = 0b000110;   // zones 2, 3 faulty
    f.ZoneBreakMask = 0b000101;   // zone 3 open, zone 2 shorted
    f.ZoneAlarmMask = 0b100000;   // zone 6 in alarm
    f.ZoneEnabledMask = 0b111110; // zone 1 bypassed
    // The volts shown are the raw value divided by 18, rounded to one decimal: 216 gives 12.0, 225
    // gives 12.5, and 255 gives 14.17, shown as 14.2. The supply voltage below follows the same
    // scale.
    f.ZoneVoltage = {216, 225, 0, 18, 36, 255};
    f.Troubles = 0x01;
    f.ExtFlags = 0x88 | 0x20; // troubles 8 and 9, access SMS
    f.Temperature = -5;
    f.ModemState = 16;
    f.GsmLevel = 75;
    f.SupplyVoltage = 225;
    f.TimeToEnd = 30;
    // The number of events shown is the end less the beginning, 25 - 10 = 15.
    f.LogBegin = 10;
    f.LogEnd = 25;
    // A set flag means disarmed. Group 2 has none set and must read as armed.
    f.StateFlags = 0x40; // group 1 disarmed
    // Counted from zero here and from one on the screen, so 0 is shown as [1].
    f.SmsRecipient = 0;
    f.BalanceLength = 7;
    f.BalanceText = {'1', '2', '3', ',', '4', '5', 0xF0}; // "р" in code page 1251

    // Two bytes that belong to no frame go first. The assembler must skip them, yet they are
    // counted: 2 + 80 gives the 82 bytes expected at the tick.
    std::vector<std::uint8_t> stream = {0x00, 0x13};
    const auto frame = FrameOf(f);
    stream.insert(stream.end(), frame.begin(), frame.end());
    Feed(stream);

    EXPECT_EQ(Form->edTime->text(), QStringLiteral("07:05:00 09/03/2009"));
    // One row for each zone: state, alarm, bypass and volts. The volts are written with a point,
    // which is replaced below by the locale's own decimal sign before comparing.
    const char* expected[6][4] = {
        {"Норма", "", "Обход", "12.0"}, {"КЗ", "", "", "12.5"},   {"Обрыв", "", "", "0.0"},
        {"Норма", "", "", "1.0"},       {"Норма", "", "", "2.0"}, {"Норма", "Тревога", "", "14.2"},
    };
    for (int zone = 0; zone < 6; ++zone) {
        SCOPED_TRACE(zone + 1);
        EXPECT_EQ(Form->FZones[zone]->stState->text(), QString::fromUtf8(expected[zone][0]));
        EXPECT_EQ(Form->FZones[zone]->stAlarm->text(), QString::fromUtf8(expected[zone][1]));
        EXPECT_EQ(Form->FZones[zone]->stMasked->text(), QString::fromUtf8(expected[zone][2]));
        EXPECT_EQ(Form->FZones[zone]->stVoltage->text(),
                  QString::fromUtf8(expected[zone][3]).replace('.', QLocale().decimalPoint()));
    }
    QStringList checked;
    for (QCheckBox* box : Form->frameTroubleBitmask->findChildren<QCheckBox*>()) {
        if (box->isChecked()) {
            checked << box->text();
        }
    }
    // Both lists are sorted, so the comparison is about which boxes are checked and not about the
    // order in which they are found.
    checked.sort();
    QStringList expectedTroubles = {QStringLiteral("Нет сигнала GSM"),
                                    QStringLiteral("Отсутствует СИМ карта"),
                                    QStringLiteral("Ошибка GPRS")};
    expectedTroubles.sort();
    EXPECT_EQ(checked, expectedTroubles);
    EXPECT_EQ(Form->edTemperature->text(), QStringLiteral("-5"));
    EXPECT_EQ(Form->edModemState->text(), QStringLiteral("Инициализация GPRS"));
    EXPECT_EQ(Form->edGsmLevel->text(), QStringLiteral("75%"));
    EXPECT_EQ(Form->edVoltage->text(),
              QStringLiteral("12.5").replace('.', QLocale().decimalPoint()));
    EXPECT_EQ(Form->edTimeToEndOperation->text(), QStringLiteral("30"));
    EXPECT_EQ(Form->edEventsInLog->text(), QStringLiteral("15"));
    EXPECT_EQ(Form->edState->text(), QStringLiteral("Отправка СМС доступа, тел [1]"));
    EXPECT_EQ(Form->edGroup1->text(), QStringLiteral("Снята с охраны"));
    EXPECT_EQ(Form->edGroup2->text(), QStringLiteral("Поставлена под охрану"));
    EXPECT_EQ(Form->edBalance->text(), QStringLiteral("123,45р"));

    // Counters only move at the tick.
    EXPECT_TRUE(Form->edByteCount->text().isEmpty());
    Form->Timer1Timer(Form->Timer1);
    EXPECT_EQ(Form->edByteCount->text(), QStringLiteral("82"));
    EXPECT_EQ(Form->edPacketCount->text(), QStringLiteral("1"));

    // A frame that fails its checksum counts, and the items keep the last good frame.
    auto corrupt = frame;
    // Inverting all bits of the last of the 80 bytes is certain to change it, and the rest of the
    // frame stays as it was.
    corrupt[79] ^= 0xFF;
    Feed(corrupt);
    Form->Timer1Timer(Form->Timer1);
    EXPECT_EQ(Form->edPacketCount->text(), QStringLiteral("2"));
    EXPECT_EQ(Form->edTime->text(), QStringLiteral("07:05:00 09/03/2009"));
}

// Joined in the middle of the line: a data byte taken for the start of a frame fails its
// checksum, and the frame the assembler finds inside it is the one the window shows.
TEST_F(MainWindow, TheFrameFoundAfterAFalseStartIsTheOneShown) {
    CreateWindow();
    TStatusFields f;
    f.Hours = 7;
    f.Minutes = 5;
    f.Day = 9;
    f.Month = 3;
    f.Year = 9;
    // A false frame begun at 0x49 would take these three bytes and the first 77 of the real frame.
    // The real one can be shown only if the assembler searches again through the bytes it has
    // already gathered.
    std::vector<std::uint8_t> stream{0x49, 0x10, 0x20};
    const auto frame = FrameOf(f);
    stream.insert(stream.end(), frame.begin(), frame.end());
    Feed(stream);
    EXPECT_EQ(Form->edTime->text(), QStringLiteral("07:05:00 09/03/2009"));
}

// Every item a frame changes is painted again on the screen (an item holds its repaint back
// while the frame is written): the window on the screen is the window drawn whole.
TEST_F(MainWindow, EveryItemAFrameChangesIsPaintedAgainOnTheScreen) {
    CreateWindow();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TStatusFields f;
    // The first frame fills empty items; the second gives the fields below other values, so that
    // texts, alarm marks and check boxes have to be painted over old ones.
    for (const bool second : {false, true}) {
        f.Seconds = second ? 2 : 1;
        f.ZoneFaultMask = second ? 0b111111 : 0;
        f.ZoneBreakMask = second ? 0b010101 : 0;
        f.ZoneAlarmMask = second ? 0b111111 : 0;
        f.ZoneEnabledMask = second ? 0 : 0b111111;
        f.ZoneVoltage = second ? std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}
                               : std::array<std::uint8_t, 6>{200, 201, 202, 203, 204, 205};
        f.Troubles = second ? 0xFF : 0;
        f.Temperature = second ? -5 : 21;
        f.ModemState = second ? 13 : 0;
        f.GsmLevel = second ? 45 : 80;
        f.SupplyVoltage = second ? 225 : 248;
        f.TimeToEnd = second ? 17 : 5;
        f.LogEnd = second ? 25 : 10;
        f.StateFlags = second ? 0x40 : 0x80;
        f.SmsRecipient = second ? 1 : 255;
        f.BalanceLength = second ? 2 : 0;
        f.BalanceText = {'4', '2', 0, 0, 0, 0, 0};
        Feed(FrameOf(f));
        // Feed() only leaves repaints waiting in the event queue. They have to run before the
        // screen is read, or the picture would be the one from before the frame.
        QCoreApplication::processEvents();
        SCOPED_TRACE(second ? "second frame" : "first frame");
        for (QWidget* item : Form->findChildren<QWidget*>()) {
            // A widget left with its updates off would never repaint, so none may stay that way
            // once the frame is written.
            EXPECT_TRUE(item->updatesEnabled()) << item->objectName().toStdString();
        }
        // The screen is read as it stands, while grab() below draws the widgets afresh. An item
        // that missed its repaint differs between the two pictures. Both are brought to one format
        // because images of different formats do not compare equal.
        const QImage onScreen = Form->screen()
                                    ->grabWindow(Form->winId(), 0, 0, Form->width(), Form->height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = Form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(onScreen.size(), drawn.size());
        EXPECT_TRUE(onScreen == drawn);
    }
}

// A frame rewrites only the texts it changes, so what the user has selected in a value
// that stays the same is still selected, ready to copy, while the frames keep coming.
TEST_F(MainWindow, ASelectionInAnUnchangedValueOutlastsTheNextFrames) {
    CreateWindow();
    TStatusFields f;
    f.Seconds = 1;
    // Only the first six of the seven bytes are text, which gives "123,45".
    f.BalanceLength = 6;
    f.BalanceText = {'1', '2', '3', ',', '4', '5', 0};
    Feed(FrameOf(f));
    Form->edBalance->setSelection(0, 3);
    ASSERT_EQ(Form->edBalance->selectedText(), QStringLiteral("123"));

    // Three frames in which the seconds alone change. Setting a line edit's text drops its
    // selection, even when the text is the same, so the selection survives only if the balance is
    // left alone.
    for (std::uint8_t second = 2; second < 5; ++second) {
        f.Seconds = second;
        Feed(FrameOf(f));
    }
    // The time shows that the frames did arrive. Day, month and year were left at zero, and the
    // year is counted from 2000.
    EXPECT_EQ(Form->edTime->text(), QStringLiteral("00:00:04 00/00/2000"));
    EXPECT_EQ(Form->edBalance->selectedText(), QStringLiteral("123"));

    // A changed value must still be written, selected or not: the new first character gives
    // "923,45".
    f.BalanceText[0] = '9';
    Feed(FrameOf(f));
    EXPECT_EQ(Form->edBalance->text(), QStringLiteral("923,45"));
}

TEST_F(MainWindow, FailureInAHandlerIsShownAndTheProgramGoesOn) {
    CreateWindow(); // no ports listed: the connect attempt uses an empty name
    Form->show();
    QTest::mouseClick(Form->btnConnect, Qt::LeftButton);
    ASSERT_EQ(Boxes.size(), 1u);
    // The cast relies on the test program running with a TApplication as its application object.
    const auto* application = static_cast<TApplication*>(QCoreApplication::instance());
    EXPECT_EQ(Boxes[0].Title, application->Title());
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    // The message ends in a blank, so no full stop is added.
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("COM Port Error: Unable to open com port on "));
    EXPECT_EQ(Form->btnConnect->text(), QStringLiteral("Подключиться"));
    EXPECT_EQ(Form->btnConnect->Tag, 0);

    // A failed attempt must leave the button usable: the second click fails in the same way and
    // adds a second box.
    QTest::mouseClick(Form->btnConnect, Qt::LeftButton);
    EXPECT_EQ(Boxes.size(), 2u);
}

TEST_F(MainWindow, FailureInTheTimerIsShownAndTheTimerGoesOn) {
    CreateWindow();
    // The refresh itself cannot fail; what its boxes call back while it runs can.
    int refreshes = 0;
    // textChanged is sent only when the text differs, so the ticks that show the same count again
    // do not raise refreshes. The first change, from empty to "0", throws.
    QObject::connect(Form->edByteCount, &QLineEdit::textChanged, Form.get(), [&refreshes] {
        if (++refreshes == 1) {
            throw std::runtime_error("refresh failed");
        }
    });
    // Shortened from one second, so that many ticks fit into the waits below.
    Form->Timer1->setInterval(10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Boxes.empty(); }, 5000));
    // The exception's text has no full stop; the box adds one, by the rule checked in
    // TitleAndFullStopRules.
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("refresh failed."));
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);

    // One byte makes no frame but is counted, so "1" can appear only if the timer still ticks.
    // That is the second change, hence two refreshes and still a single box.
    Feed({0x00});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->edByteCount->text() == "1"; }, 5000))
        << "the timer stopped after the failure";
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(MainWindow, ANotificationWithNothingToReadFeedsNothing) {
    CreateWindow();
    // The handler takes a signed count. Zero and negative ones must read nothing, down to the
    // smallest int, which has no positive counterpart.
    for (const int count : {0, -1, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(count);
        Form->ComPortRxChar(Form->FComPort, count);
        EXPECT_EQ(Form->Assembler().ByteCount(), 0);
    }
}

TEST_F(MainWindow, FailureInTheCreationHandlerSkipsItsRest) {
    // A settings file that exists but cannot be read, for root too: the link leads to the
    // program's own memory, which fails to read at its first byte.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), ConfigFileName));
    Ports = {QStringLiteral("/dev/pts/91")};
    CreateWindow();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Title, static_cast<TApplication*>(QCoreApplication::instance())->Title());
    // The box names COM1 although another port is listed: loading fails before the list is filled,
    // which is also why both lists below are empty.
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("COM1 Error: Failed to load settings."));
    EXPECT_EQ(Form->cbPort->count(), 0);
    EXPECT_EQ(Form->cbBaudrate->count(), 0);
    // What ran before the failure stands.
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Монитор RXP4417 1.38"));
    // The last of the six zone frames; it exists because the frames are made before the settings
    // are loaded.
    EXPECT_NE(Form->FZones[5], nullptr);
}

// Neither a folder nor a file made read-only is a settings file that can be written: start-up
// goes on (the folder is not read), and the connect stops before the port is opened.
TEST_F(MainWindow, ASettingsFileThatCannotBeWrittenStopsTheConnect) {
    // Names the second of the two ports listed below, so the selection shows whether the file was
    // read.
    const QByteArray readOnly = "[ComPort]\nPort=/dev/pts/92\n";
    const struct {
        const char* Name;
        bool Folder;
    } rows[] = {{"a folder in its place", true}, {"a read-only file", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Clears what the row before left in this place. Either a folder or a file may stand
        // there, so both ways of removing are tried and their results ignored.
        QDir(ConfigFileName).removeRecursively();
        QFile::remove(ConfigFileName);
        if (row.Folder) {
            ASSERT_TRUE(QDir().mkpath(ConfigFileName));
        } else {
            QFile file(ConfigFileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(readOnly);
            file.close();
            ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ReadOther));
        }
        Ports = {QStringLiteral("/dev/pts/91"), QStringLiteral("/dev/pts/92")};
        CreateWindow();
        Form->show();
        EXPECT_TRUE(Boxes.empty()) << "start-up goes on";
        EXPECT_EQ(Form->cbPort->count(), 2);
        // With a folder there nothing is read and the first port is selected; the read-only file
        // can still be read, and selects /dev/pts/92.
        EXPECT_EQ(Form->cbPort->currentText(),
                  row.Folder ? QStringLiteral("/dev/pts/91") : QStringLiteral("/dev/pts/92"));

        QTest::mouseClick(Form->btnConnect, Qt::LeftButton);
        // The count is exact: start-up added no box, and the failed store adds one, named after
        // the selected port.
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, Form->cbPort->currentText() +
                                     QStringLiteral(" Error: Failed to store settings."));
        EXPECT_EQ(Form->btnConnect->Tag, 0);
        // The settings are stored before the port is opened, so the failure must leave the port
        // closed and the button at rest.
        EXPECT_FALSE(Form->FComPort->Connected());
        if (!row.Folder) {
            QFile file(ConfigFileName);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), readOnly) << "the file is left as it was";
        }
        // Boxes is shared by both rows, and the next one again expects it to be empty after
        // start-up.
        Boxes.clear();
        QFile(ConfigFileName).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST_F(MainWindow, TitleAndFullStopRules) {
    // The title is the file's name up to its first dot, so "Monitor.v2.exe" gives "Monitor". The
    // first letter is kept as it is and the rest made small: "RXP4417-Monitor" becomes
    // "Rxp4417-monitor", while a small first letter is not raised.
    const struct {
        const char* Path;
        const char* Title;
    } titles[] = {
        {"/usr/bin/rxp4417-monitor", "rxp4417-monitor"},
        {"/opt/RXP4417-Monitor.bin", "Rxp4417-monitor"},
        {"/x/Monitor.v2.exe", "Monitor"},
    };
    for (const auto& row : titles) {
        SCOPED_TRACE(row.Path);
        EXPECT_EQ(TApplication::TitleFromExecutable(QString::fromUtf8(row.Path)),
                  QString::fromUtf8(row.Title));
    }
    // A stop is added after a letter, a digit and even a question mark, but not after a full stop
    // or a blank. An empty message stays empty, so the rule must not look for a last character
    // that is not there.
    const struct {
        const char* Message;
        const char* Shown;
    } texts[] = {
        {"Failed to load settings", "Failed to load settings."},
        {"Unable to open com port on COM3", "Unable to open com port on COM3."},
        {"Port 7", "Port 7."},
        {"Done.", "Done."},
        {"Ends in a blank ", "Ends in a blank "},
        {"Really?", "Really?."},
        {"", ""},
    };
    for (const auto& row : texts) {
        SCOPED_TRACE(row.Message);
        EXPECT_EQ(TApplication::ErrorBoxText(QString::fromUtf8(row.Message)),
                  QString::fromUtf8(row.Shown));
    }
}
