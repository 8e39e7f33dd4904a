#include "WindowFixture.h"

#include "Application.h"
#include "SettingsPath.h"
#include "StatusFields.h"
#include "WindowTestApplication.h"

#include <QFile>

std::vector<std::uint8_t> FrameOf(const TStatusFields& Fields) {
    const auto frame = Fields.ToFrame();
    return {frame.begin(), frame.end()};
}

QByteArray FrameAt(int Hours, int Minutes, int Seconds) {
    TStatusFields fields;
    fields.Hours = static_cast<std::uint8_t>(Hours);
    fields.Minutes = static_cast<std::uint8_t>(Minutes);
    fields.Seconds = static_cast<std::uint8_t>(Seconds);
    fields.Day = 1;
    fields.Month = 2;
    fields.Year = 26;
    const auto frame = fields.ToFrame();
    return QByteArray(reinterpret_cast<const char*>(frame.data()), frame.size());
}

QString TimeText(int Hours, int Minutes, int Seconds) {
    return QStringLiteral("%1:%2:%3 01/02/2026")
        .arg(Hours, 2, 10, QLatin1Char('0'))
        .arg(Minutes, 2, 10, QLatin1Char('0'))
        .arg(Seconds, 2, 10, QLatin1Char('0'));
}

QByteArray FileBytes(const QString& Path) {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

::testing::AssertionResult PutSettingsFile(const char* Contents) {
    QFile::remove(ConfigFileName);
    if (!Contents) {
        return ::testing::AssertionSuccess();
    }
    QFile file(ConfigFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Contents) < 0 || !file.flush()) {
        return ::testing::AssertionFailure() << "cannot write " << ConfigFileName.toStdString()
                                             << ": " << file.errorString().toStdString();
    }
    return ::testing::AssertionSuccess();
}

void WindowFixture::SetUp() {
    ASSERT_TRUE(WorkDir.isValid());
    const TSettingsPath path =
        SettingsPathFor(WorkDir.path(), QStringLiteral("/usr/bin/rxp4417-monitor"));
    ConfigDir = path.ConfigDir;
    ConfigFileName = path.ConfigFileName;
    SetMessageBoxPresenter([this](const TMessageBoxRequest& Request) { Boxes.push_back(Request); });
    TWindowTestApplication::TakeExceptionsThroughQt();
}

void WindowFixture::TearDown() {
    Form.reset();
    SetMessageBoxPresenter({});
    // Every failure stops at our boundary, before it returns into Qt.
    EXPECT_EQ(TWindowTestApplication::TakeExceptionsThroughQt(), QStringList());
}

void WindowFixture::CreateWindow() {
    CreateWindowWith([this] { return Ports; });
}

void WindowFixture::CreateWindowWith(TForm1::TPortLister Lister, const QString& NamedPort) {
    Form.reset();
    Form = std::make_unique<TForm1>(std::move(Lister), NamedPort);
    static_cast<TApplication*>(QCoreApplication::instance())->CreateForm(*Form);
}

void WindowFixture::Feed(const std::vector<std::uint8_t>& Bytes) {
    for (const std::uint8_t byte : Bytes) {
        Form->ProcessByte(byte);
    }
}
