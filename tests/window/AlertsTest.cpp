// The window's alerts on the desktop, through a real session bus of the test's own and a
// notification service that records what it is sent.

#include "WindowFixture.h"

#include "Button.h"
#include "DesktopNotifier.h"
#include "NotificationService.h"
#include "PanelAlerts.h"
#include "PseudoTerminal.h"
#include "SessionBus.h"
#include "StatusFields.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Answered() hands this to Becomes as the limit of its wait for the notifier's count to reach 0.
constexpr int WaitMs = 5000;

// The panel at rest, with the alarms of AlarmMask (bit 0: zone 1) and the troubles of
// Troubles (bit 0: the first trouble; bits 8 and 9 in their own byte).
std::vector<std::uint8_t> Frame(std::uint8_t AlarmMask, std::uint16_t Troubles = 0) {
    TStatusFields fields;
    // Every frame made here has the same date and all six zones enabled (0x3F), so two frames of a
    // test differ only in alarms and troubles.
    fields.Day = 1;
    fields.Month = 1;
    fields.Year = 26;
    fields.ZoneEnabledMask = 0x3F;
    fields.ZoneAlarmMask = AlarmMask;
    // Troubles 5 and 9 together are 0x220: the low byte 0x20 goes into Troubles, and bit 9 becomes
    // EXT_TROUBLE9 in ExtFlags.
    fields.Troubles = static_cast<std::uint8_t>(Troubles & 0xFF);
    fields.ExtFlags =
        static_cast<std::uint8_t>(((Troubles & 0x100) != 0 ? TStatusFields::EXT_TROUBLE8 : 0) |
                                  ((Troubles & 0x200) != 0 ? TStatusFields::EXT_TROUBLE9 : 0));
    return FrameOf(fields);
}

// Standard error while it lives, into a file of its own.
class TCapturedErrors {
public:
    TCapturedErrors() {
        FFile.open();
        // Text still buffered must go to the old standard error, or it would be counted among the
        // captured lines.
        std::fflush(stderr);
        // The duplicate keeps the old target open, so the destructor can put it back. The switch
        // is made on the descriptor, so it catches whatever the process writes there.
        FSaved = ::dup(STDERR_FILENO);
        ::dup2(FFile.handle(), STDERR_FILENO);
    }
    ~TCapturedErrors() {
        // The flush comes before the descriptor is put back, so late text still lands in the file
        // and not on the restored stream.
        std::fflush(stderr);
        ::dup2(FSaved, STDERR_FILENO);
        ::close(FSaved);
    }
    QString Text() {
        std::fflush(stderr);
        // A second opening by name has a read position of its own. Reading through FFile would
        // move the position that standard error is writing at, since a duplicated descriptor
        // shares it.
        QFile file(FFile.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    QTemporaryFile FFile;
    int FSaved = -1;
};

class Alerts : public WindowFixture {
protected:
    // The bus is a member and so exists before this runs. The window is made here because Watch()
    // takes references to parts of Form.
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_FALSE(Bus.Address().isEmpty()) << "dbus-daemon did not start";
        CreateWindow();
    }

    // Needs a window. The alerter was given a reference to the notifier, so it is taken down
    // before the notifier is replaced; the new pair is built in the opposite order.
    void Watch(const QString& BusAddress) {
        Alerter.reset();
        Notifier = std::make_unique<TDesktopNotifier>(BusAddress);
        Alerter =
            std::make_unique<TPanelAlerts>(*Form, Form->FLineEvents, Form->FStaleWatch, *Notifier);
    }

    // Waits until the notifier has had every answer.
    ::testing::AssertionResult Answered() {
        // What the service has recorded is complete only once nothing is unanswered, so the tests
        // wait here before they read it, above all when they expect nothing.
        return Becomes([this] { return Notifier->Unanswered(); }, 0, WaitMs);
    }

    // Members go in reverse order: the alerter first, then the notifier it uses, then the bus.
    TSessionBus Bus;
    std::unique_ptr<TDesktopNotifier> Notifier;
    std::unique_ptr<TPanelAlerts> Alerter;
};

} // namespace

// The rows are one continuous story, not separate cases: each frame is judged against the one
// before it. In the third row the alarms go from 0b000100 to 0b100100, so zone 6 is told and zone
// 3, still in alarm, is not.
TEST_F(Alerts, EachNewAlarmAndTroubleIsToldOnceWhileTheWindowIsNotActive) {
    TNotificationService service(Bus.Address());
    ASSERT_TRUE(service.Registered());
    Watch(Bus.Address());
    const std::uint16_t mains = 1 << 5;
    const std::uint16_t gprs = 1 << 9;
    const struct {
        const char* Name;
        std::uint8_t Alarms;
        std::uint16_t Troubles;
        QStringList Told;
    } rows[] = {
        {.Name = "the first frame: the alarm already there is news",
         .Alarms = 0b000100,
         .Troubles = 0,
         .Told = {"Зона 3: Тревога"}},
        {.Name = "the same again: nothing", .Alarms = 0b000100, .Troubles = 0, .Told = {}},
        {.Name = "a second zone and two troubles in one frame: one line each",
         .Alarms = 0b100100,
         .Troubles = mains | gprs,
         .Told = {"Зона 6: Тревога", "Нет сети 220В", "Ошибка GPRS"}},
        {.Name = "back to normal: nothing", .Alarms = 0, .Troubles = 0, .Told = {}},
        {.Name = "in alarm again: told again",
         .Alarms = 0b000100,
         .Troubles = mains,
         .Told = {"Зона 3: Тревога", "Нет сети 220В"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Emptied for each row, so the summaries compared below are those of this row's frame
        // alone.
        service.Received.clear();
        Feed(Frame(row.Alarms, row.Troubles));
        ASSERT_TRUE(Answered());
        EXPECT_EQ(service.Summaries(), row.Told);
    }
    // What is left is the last row's pair, the alarm of zone 3 in front and the mains trouble at
    // the back. The check keeps front() and back() off an empty list.
    ASSERT_FALSE(service.Received.empty());
    const TNotificationService::TNotification& alarm = service.Received.front();
    EXPECT_EQ(alarm.Application, QStringLiteral("Монитор RXP4417"));
    EXPECT_EQ(alarm.DesktopEntry, QStringLiteral("rxp4417-monitor"));
    EXPECT_EQ(alarm.Icon, QStringLiteral("rxp4417-monitor"));
    EXPECT_EQ(alarm.Urgency, 2) << "an alarm is critical";
    EXPECT_EQ(service.Received.back().Urgency, 1) << "a trouble is not";
}

// A zone going in and out of alarm in the background leaves one notification on the desktop:
// each new one takes the place of the last about the same zone, trouble or stop, never of
// another's.
TEST_F(Alerts, ANotificationTakesThePlaceOfTheLastAboutTheSameSubject) {
    TNotificationService service(Bus.Address());
    ASSERT_TRUE(service.Registered());
    Watch(Bus.Address());
    const std::uint16_t mains = 1 << 5;
    // Feeds one frame and returns copies of what it added, so the results stay valid while
    // Received grows. EXPECT is used inside because ASSERT cannot stand in a function that returns
    // a value.
    const auto told = [&](std::uint8_t Alarms, std::uint16_t Troubles) {
        const std::size_t before = service.Received.size();
        Feed(Frame(Alarms, Troubles));
        EXPECT_TRUE(Answered());
        return std::vector<TNotificationService::TNotification>(
            service.Received.begin() + static_cast<std::ptrdiff_t>(before), service.Received.end());
    };
    const auto first = told(0b000100, mains);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].ReplacesId, 0u) << "the zone's first";
    EXPECT_EQ(first[1].ReplacesId, 0u) << "the trouble's first";
    // Going back to normal tells nothing, yet the notifications' ids must outlast it: the next
    // alarm of zone 3 replaces first[0].
    ASSERT_TRUE(told(0, 0).empty());
    // Zones 2 and 3 and the mains are new against the frame of zeros, and they come in that order.
    const auto again = told(0b000110, mains);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].Summary, QStringLiteral("Зона 2: Тревога"));
    EXPECT_EQ(again[0].ReplacesId, 0u) << "another zone's alarm replaces nothing";
    EXPECT_EQ(again[1].Summary, QStringLiteral("Зона 3: Тревога"));
    EXPECT_EQ(again[1].ReplacesId, first[0].Id);
    EXPECT_EQ(again[2].ReplacesId, first[1].Id);
    // Zone 3 leaves the alarm while zone 2 stays in it, so the next frame has only zone 3 to tell.
    ASSERT_TRUE(told(0b000010, 0).empty());
    const auto third = told(0b000110, 0);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].ReplacesId, again[1].Id) << "the last one, not the first";

    // The watch is driven by hand here, with no port behind it.
    Form->FStaleWatch.LineOpened();
    Form->FStaleWatch.SilenceElapsed();
    ASSERT_TRUE(Answered());
    // The alarms are the same as in the last frame, so the return of the data is all this frame
    // can add.
    Feed(Frame(0b000110, 0));
    ASSERT_TRUE(Answered());
    ASSERT_EQ(service.Summaries().mid(service.Summaries().size() - 2),
              QStringList({QStringLiteral("Нет данных от панели"),
                           QStringLiteral("Данные от панели снова поступают")}));
    const TNotificationService::TNotification& stop = service.Received.end()[-2];
    EXPECT_EQ(stop.ReplacesId, 0u);
    EXPECT_EQ(service.Received.back().ReplacesId, stop.Id) << "the return in the stop's place";
}

TEST_F(Alerts, NothingIsToldWhileTheTechnicianLooksAtTheWindow) {
    TNotificationService service(Bus.Address());
    ASSERT_TRUE(service.Registered());
    Watch(Bus.Address());
    Form->show();
    Form->activateWindow();
    // Without this wait the frame could arrive before the window is active, and would then be
    // told.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Feed(Frame(0b000001, 1 << 5));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(service.Summaries(), QStringList());

    // Seen while active, it is no news afterwards.
    Form->hide();
    ASSERT_FALSE(Form->isActiveWindow());
    // The first frame repeats what was seen while the window was active; the second adds zone 2
    // alone.
    Feed(Frame(0b000001, 1 << 5));
    Feed(Frame(0b000011, 1 << 5));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(service.Summaries(), QStringList({QStringLiteral("Зона 2: Тревога")}));
}

// The line's stop and return, as the staleness of the items has it: silence while connected,
// then a device lost. The return of frames is told only after their stop was.
TEST_F(Alerts, TheFramesStoppingAndTheirReturnAreTold) {
    TNotificationService service(Bus.Address());
    ASSERT_TRUE(service.Registered());
    TPseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    // The ports are set before the window is made again, and the alerter is attached after that,
    // to the new window's members.
    Ports = {pty.Path()};
    CreateWindow();
    Watch(Bus.Address());
    const auto frame = Frame(0);
    const QByteArray bytes(reinterpret_cast<const char*>(frame.data()), 80);
    // Writes one frame and waits until the packet counter stands at Count. Count is the total so
    // far, not a number of frames to send, hence 1, 2 and 3 below.
    const auto send = [&](int Count) {
        return pty.Write(bytes) && Becomes([&] { return Form->Assembler().PacketCount(); }, Count);
    };
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->btnConnectClick(Form->btnConnect);
    ASSERT_EQ(Form->btnConnect->Tag, 1);
    ASSERT_TRUE(send(1));
    Form->FStaleWatch.SilenceElapsed(); // as its timer does after five seconds
    ASSERT_TRUE(Form->FStaleWatch.IsStale());
    Form->hide();
    ASSERT_TRUE(send(2));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(service.Summaries(), QStringList()) << "a stop seen in the window, and its end";

    Form->FStaleWatch.SilenceElapsed();
    ASSERT_TRUE(Answered());
    EXPECT_EQ(service.Summaries(), QStringList({QStringLiteral("Нет данных от панели")}));
    ASSERT_TRUE(send(3));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(service.Summaries(),
              QStringList({QStringLiteral("Нет данных от панели"),
                           QStringLiteral("Данные от панели снова поступают")}));

    service.Received.clear();
    // Closing the master end is how the device is lost. Tag falls back to 0 when the window has
    // disconnected, and the stop must be told just once.
    pty.CloseMaster();
    ASSERT_TRUE(Becomes([&] { return Form->btnConnect->Tag; }, 0));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(service.Summaries(), QStringList({QStringLiteral("Нет данных от панели")}));
    EXPECT_EQ(Boxes.size(), 1u) << "the device lost, in its box";
}

TEST_F(Alerts, WithoutAServiceNothingHappensAndOneLineSaysSo) {
    // Capturing starts before the notifier is built, so a line written during its construction
    // would count too.
    TCapturedErrors errors;
    Watch(Bus.Address());
    Feed(Frame(0b000001));
    // By now three things were news, zones 1 and 2 and the mains, and still one line is expected.
    Feed(Frame(0b000011, 1 << 5));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(errors.Text().count(QLatin1Char('\n')), 1) << errors.Text().toStdString();
    EXPECT_TRUE(errors.Text().contains(QLatin1String("desktop notifications are not shown")))
        << errors.Text().toStdString();

    // A service that comes later is told what comes later.
    TNotificationService service(Bus.Address());
    ASSERT_TRUE(service.Registered());
    // Only zone 3 is new; what was missed before the service came is not sent again.
    Feed(Frame(0b000111, 1 << 5));
    ASSERT_TRUE(Answered());
    EXPECT_EQ(service.Summaries(), QStringList({QStringLiteral("Зона 3: Тревога")}));
    EXPECT_EQ(errors.Text().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(Alerts, WithoutABusNothingHappensAndOneLineSaysSo) {
    TCapturedErrors errors;
    Watch(QStringLiteral("unix:path=") + WorkDir.filePath(QStringLiteral("no-bus")));
    Feed(Frame(0b000001));
    Feed(Frame(0b000011, 1 << 5));
    // Read without a wait: with no bus to connect to, no call may be left pending.
    EXPECT_EQ(Notifier->Unanswered(), 0);
    EXPECT_EQ(errors.Text().count(QLatin1Char('\n')), 1) << errors.Text().toStdString();
    EXPECT_TRUE(Boxes.empty());
}
