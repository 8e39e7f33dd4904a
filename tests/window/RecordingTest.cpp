// The window's recording of its line: the same timed capture as the decoder's.

#include "WindowFixture.h"

#include "Button.h"
#include "LineRecording.h"
#include "PseudoTerminal.h"
#include "TimedCapture.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace {

TTimedCapture::TContents ReadCapture(const QString& Path) {
    QFile file(Path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return TTimedCapture::Parse(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size()));
}

class Recording : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(Pty.IsOpen());
        Ports = {Pty.Path()};
        CreateWindow();
        Form->show();
        Path = WorkDir.filePath(QStringLiteral("panel.capture"));
        Recorder = std::make_unique<TLineRecording>(Form->FLineEvents);
    }

    void TearDown() override {
        Recorder.reset();
        WindowFixture::TearDown();
    }

    void Connect() {
        Form->btnConnectClick(Form->btnConnect);
        ASSERT_EQ(Form->btnConnect->Tag, 1);
    }

    TPseudoTerminal Pty;
    QString Path;
    std::unique_ptr<TLineRecording> Recorder;
};

} // namespace

TEST_F(Recording, EveryByteTheOpenPortReceivesIsRecordedWithItsTime) {
    ASSERT_NO_THROW(Recorder->Start(Path));
    EXPECT_EQ(ReadCapture(Path).Timed, true) << "the capture's first line is written at once";

    Connect();
    QByteArray sent = FrameAt(0, 0, 1);
    ASSERT_TRUE(Pty.Write(sent));
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(0, 0, 1)));
    // A frame in pieces, and noise between frames: recorded as received.
    const QByteArray second = QByteArray("\x13\x00\x49", 3) + FrameAt(0, 0, 2);
    // Each piece is taken before the next is written, so that each is received apart.
    const std::int64_t before = Form->Assembler().ByteCount();
    for (qsizetype at = 0; at < second.size(); at += 30) {
        const QByteArray piece = second.mid(at, 30);
        ASSERT_TRUE(Pty.Write(piece));
        ASSERT_TRUE(
            Becomes([&] { return Form->Assembler().ByteCount(); }, before + at + piece.size()));
    }
    sent += second;
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(0, 0, 2)));

    // A disconnect and a reconnect go on in the same recording.
    Form->btnConnectClick(Form->btnConnect);
    Connect();
    ASSERT_TRUE(Pty.Write(FrameAt(0, 0, 3)));
    sent += FrameAt(0, 0, 3);
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(0, 0, 3)));

    const TTimedCapture::TContents capture = ReadCapture(Path);
    EXPECT_TRUE(capture.Timed);
    EXPECT_EQ(capture.Problem, std::string());
    QByteArray recorded;
    std::uint64_t last = 0;
    for (const TTimedCapture::TRecord& record : capture.Records) {
        recorded.append(reinterpret_cast<const char*>(record.Bytes.data()),
                        static_cast<qsizetype>(record.Bytes.size()));
        EXPECT_GE(record.TimeUs, last);
        last = record.TimeUs;
    }
    EXPECT_EQ(recorded.toHex(), sent.toHex());
    EXPECT_GT(capture.Records.size(), 3u) << "the pieces keep their times";
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(Recording, ARecordingThatCannotBeMadeSaysWhy) {
    try {
        Recorder->Start(QStringLiteral("/dev/null/panel.capture"));
        FAIL() << "started";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(),
                     "Cannot create the recording /dev/null/panel.capture: Not a directory");
    }
    // Nothing is recorded, and the window is as without a recording.
    Connect();
    ASSERT_TRUE(Pty.Write(FrameAt(0, 0, 4)));
    ASSERT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(0, 0, 4)));
    EXPECT_TRUE(Boxes.empty());
}

// The file stops growing at a size limit: one box says so, and the window goes on showing
// the line; nothing more is tried.
TEST_F(Recording, AFailureToWriteIsSaidOnceAndTheWindowGoesOn) {
    ASSERT_NO_THROW(Recorder->Start(Path));
    Connect();
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 150; // the first line and one frame's record, not two
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int second = 5; second <= 8; ++second) {
        ASSERT_TRUE(Pty.Write(FrameAt(0, 0, second)));
        EXPECT_TRUE(Becomes([&] { return Form->edTime->text(); }, TimeText(0, 0, second)));
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text,
              QStringLiteral("Cannot write the recording %1: File too large.").arg(Path));
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Form->btnConnect->Tag, 1) << "the port stays open";
    EXPECT_LE(QFile(Path).size(), 150);
}
