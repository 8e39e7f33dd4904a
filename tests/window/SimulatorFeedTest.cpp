#include "WindowFixture.h"

#include "Button.h"
#include "LiveProgram.h"
#include "ZoneFrame.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

constexpr int WaitMs = 10000;

// The simulator plays a short scenario on a pseudo-terminal of its own; the window
// connects to it as to a panel.
TEST_F(WindowFixture, ShowsWhatTheSimulatedPanelSends) {
    const QString scenario = WorkDir.filePath(QStringLiteral("alarm.jsonl"));
    {
        QFile file(scenario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"clock": "2024-03-15T08:30:00", "balance": "123,45р", "gsm_level": 64})"
                   "\n"
                   R"({"delay_ms": 100, "zone_alarm": [3], "sms": {"user": 2}, "repeat": 3})"
                   "\n"
                   R"({"delay_ms": 100, "zone_alarm": [], "sms": null, "zone_bypass": [6]})"
                   "\n");
    }
    TLiveProgram simulator(QStringLiteral(RXP4417_SIM), {"--wait-reader", "--scenario", scenario});
    const QString port = simulator.FirstLine();
    ASSERT_TRUE(port.startsWith(QStringLiteral("/dev/pts/")))
        << port.toStdString() << simulator.Errors().toStdString();

    Ports = {port};
    CreateWindow();
    Form->show();
    QTest::mouseClick(Form->btnConnect, Qt::LeftButton);
    ASSERT_TRUE(Boxes.empty()) << Boxes[0].Text.toStdString();

    ASSERT_TRUE(Becomes([&] { return Form->FZones[2]->stAlarm->text(); }, QStringLiteral("Тревога"),
                        WaitMs));
    EXPECT_EQ(Form->edState->text(), QStringLiteral("Отправка СМС пользователю [2]"));
    EXPECT_EQ(Form->edBalance->text(), QStringLiteral("123,45р"));
    EXPECT_EQ(Form->edGsmLevel->text(), QStringLiteral("64%"));
    EXPECT_EQ(Form->edTime->text(), QStringLiteral("08:30:00 15/03/2024"));

    ASSERT_TRUE(Becomes([&] { return Form->FZones[5]->stMasked->text(); }, QStringLiteral("Обход"),
                        WaitMs));
    EXPECT_TRUE(Form->FZones[2]->stAlarm->text().isEmpty());
    EXPECT_TRUE(Form->edState->text().isEmpty());
    ASSERT_TRUE(Becomes([&] { return simulator.Running(); }, false, WaitMs));
    EXPECT_EQ(simulator.Finish(), 0) << simulator.Errors().toStdString();
    EXPECT_EQ(Form->Assembler().PacketCount(), 5);
    EXPECT_EQ(Form->Assembler().ValidCount(), 5);
}

} // namespace
