#include "WindowFixture.h"

#include "Application.h"
#include "SettingsPath.h"
#include "WindowTestApplication.h"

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
