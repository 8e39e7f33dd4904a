// The port list's choice and its long names.

#include "WindowFixture.h"

#include "Button.h"
#include "ComPort.h"
#include "PseudoTerminal.h"
#include "SettingsPath.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

using PortChoice = WindowFixture;

} // namespace

// A port named on the command line is the one chosen, over the one the settings file
// remembers, so that the first connect opens it.
TEST_F(PortChoice, APortNamedOnTheCommandLineIsChosen) {
    TPseudoTerminal named;
    ASSERT_TRUE(named.IsOpen());
    const struct {
        const char* Name;
        const char* File; // nullptr: no settings file
        QStringList Listed;
        QString Named;
    } rows[] = {
        {.Name = "no settings file",
         .File = nullptr,
         .Listed = {"/dev/ttyS0", "/dev/ttyS1"},
         .Named = named.Path()},
        {.Name = "over the stored port",
         .File = "[ComPort]\nPort=/dev/ttyS1\n",
         .Listed = {"/dev/ttyS0", "/dev/ttyS1"},
         .Named = named.Path()},
        {.Name = "the first one named, a system port",
         .File = nullptr,
         .Listed = {"/dev/ttyS0", "/dev/ttyS1"},
         .Named = "/dev/ttyS1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        ASSERT_TRUE(PutSettingsFile(row.File));
        QStringList listed = row.Listed;
        if (!listed.contains(row.Named)) {
            listed << row.Named;
        }
        CreateWindowWith([listed] { return listed; }, row.Named);
        EXPECT_EQ(Form->cbPort->currentText(), row.Named);
        EXPECT_EQ(Form->FComPort->Port, row.Named);
    }

    // The first connect opens it and stores it.
    Form.reset();
    QFile::remove(ConfigFileName);
    CreateWindowWith(
        [&] {
            return QStringList{QStringLiteral("/dev/ttyS0"), named.Path()};
        },
        named.Path());
    Form->btnConnectClick(Form->btnConnect);
    ASSERT_TRUE(Boxes.empty()) << Boxes[0].Text.toStdString();
    EXPECT_EQ(Form->btnConnect->Tag, 1);
    EXPECT_TRUE(FileBytes(ConfigFileName).contains("Port=" + named.Path().toUtf8() + "\n"));
}

// Whatever the desktop's style: Fusion widens a popup to its items itself, the Windows style
// and others like it keep it as wide as the list.
TEST_F(PortChoice, ALongNameIsWholeInThePopupAndInTheTooltip) {
    const QString longName =
        QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    Ports = {QStringLiteral("/dev/ttyS0"), longName};
    for (const char* styleName : {"Fusion", "Windows"}) {
        SCOPED_TRACE(styleName);
        std::unique_ptr<QStyle> style(QStyleFactory::create(QLatin1String(styleName)));
        ASSERT_NE(style, nullptr);
        CreateWindowWith([this] { return Ports; }, longName);
        Form->cbPort->setStyle(style.get());
        Form->cbPort->view()->setStyle(style.get());
        Form->show();
        EXPECT_EQ(Form->cbPort->width(), 112) << "the closed list keeps its width";
        EXPECT_EQ(Form->cbPort->toolTip(), longName);

        Form->cbPort->showPopup();
        QAbstractItemView* popup = Form->cbPort->view();
        ASSERT_TRUE(Becomes([&] { return popup->isVisible(); }, true));
        const int needed = popup->fontMetrics().horizontalAdvance(longName);
        const QRect item =
            popup->visualRect(popup->model()->index(Form->cbPort->findText(longName), 0));
        EXPECT_GE(popup->viewport()->width(), needed) << "the popup holds the longest name";
        EXPECT_GE(item.width(), needed);
        Form->cbPort->hidePopup();

        Form->cbPort->setCurrentIndex(Form->cbPort->findText(QStringLiteral("/dev/ttyS0")));
        EXPECT_EQ(Form->cbPort->toolTip(), QStringLiteral("/dev/ttyS0"))
            << "the tooltip follows the choice";
        Form.reset();
    }
}
