#include "MainForm.h"

#include "AccessibleItems.h"
#include "BitmaskEditorUnit.h"
#include "Button.h"
#include "ComPort.h"
#include "FailureHandler.h"
#include "GroupBox.h"
#include "HeldRepaints.h"
#include "ItemCaptions.h"
#include "ItemLooks.h"
#include "PanelTables.h"
#include "PortList.h"
#include "PortListFit.h"
#include "SettingsPath.h"
#include "ValueEdit.h"
#include "ZoneFrame.h"

#include <QAnyStringView>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QUtf8StringView>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

const QString DesignCaption = QStringLiteral("Монитор RXP4417");
const QString VersionText = QStringLiteral("1.38");
const QString ConnectCaption = QStringLiteral("Подключиться");
const QString DisconnectCaption = QStringLiteral("Отключиться");
constexpr int TimerInterval = 1000;

// The window's font, 8 points at 96 dpi; the first family present is used.
QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QGroupBox* MakeGroupBox(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height,
                        const QString& Caption = {}) {
    auto* box = new TGroupBox(Caption, Parent);
    box->setObjectName(QLatin1String(Name));
    box->setGeometry(Left, Top, Width, Height);
    return box;
}

// Labels size themselves to their text.
QLabel* MakeLabel(QWidget* Parent, const char* Name, int Left, int Top, const QString& Caption) {
    auto* label = new QLabel(Caption, Parent);
    label->setObjectName(QLatin1String(Name));
    label->move(Left, Top);
    label->adjustSize();
    return label;
}

// Read-only, on the window's background, so that the values read like labels.
QLineEdit* MakeEdit(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height) {
    auto* edit = new TValueEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setGeometry(Left, Top, Width, Height);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    return edit;
}

QComboBox* MakeDropDownList(QWidget* Parent, const char* Name, int Left, int Top, int Width,
                            int Height) {
    auto* list = new QComboBox(Parent);
    list->setObjectName(QLatin1String(Name));
    list->setGeometry(Left, Top, Width, Height);
    list->setEditable(false);
    return list;
}

// A frame's text replaces what an item shows only where it differs: an unchanged text
// is not laid out and painted again (nor converted, nor allocated), and a selection the
// user has made in it stays for copying. An item that changes holds its repaint back
// (Held).
template <typename TItem>
void ShowText(THeldRepaints::TFrame& Held, TItem* Item, const TStatusView& View) {
    const QUtf8StringView text(View.Text.data(), static_cast<qsizetype>(View.Text.size()));
    if (!QAnyStringView::equal(Item->text(), text)) {
        Held.Hold(Item);
        Item->setText(text.toString());
    }
}

} // namespace

TForm1::TForm1(TPortLister PortLister, QString NamedPort, QWidget* Parent)
    : QWidget(Parent), FPortLister(std::move(PortLister)), FNamedPort(std::move(NamedPort)),
      FAssembler([this](const std::uint8_t*) {
          ProcessPacket();
          emit FLineEvents.FrameShown(FViews);
      }),
      FDecoder(QLocale().decimalPoint().toStdString()) {
    setObjectName(QStringLiteral("Form1"));
    CreateControls();
    FStaleWatch.Follow(FLineEvents);
    connect(&FStaleWatch, &TStaleWatch::Stale, this,
            [this] { CatchAtQtBoundary([this] { ShowStale(true); }); });
    connect(&FStaleWatch, &TStaleWatch::Fresh, this,
            [this] { CatchAtQtBoundary([this] { ShowStale(false); }); });
    new TPortListFit(cbPort);
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    setWindowTitle(DesignCaption);
    setFont(WindowFont());
    move(341, 126);
    resize(838, 607);

    gbTroubles = MakeGroupBox(this, "gbTroubles", 16, 16, 273, 225,
                              QString::fromUtf8(ItemCaptions::Troubles));
    frameTroubleBitmask = new TBitmaskEditorFrame(gbTroubles);
    frameTroubleBitmask->setObjectName(QStringLiteral("frameTroubleBitmask"));
    frameTroubleBitmask->setGeometry(16, 24, 233, 185);

    gbTemperature = MakeGroupBox(this, "gbTemperature", 16, 248, 273, 57);
    Label1 =
        MakeLabel(gbTemperature, "Label1", 16, 24, QString::fromUtf8(ItemCaptions::Temperature));
    edTemperature = MakeEdit(gbTemperature, "edTemperature", 136, 20, 89, 21);

    GroupBox2 = MakeGroupBox(this, "GroupBox2", 16, 312, 273, 57);
    Label2 = MakeLabel(GroupBox2, "Label2", 16, 24, QString::fromUtf8(ItemCaptions::Balance));
    edBalance = MakeEdit(GroupBox2, "edBalance", 136, 20, 89, 21);

    GroupBox3 = MakeGroupBox(this, "GroupBox3", 320, 16, 241, 97,
                             QString::fromUtf8(ItemCaptions::ModemState));
    edModemState = MakeEdit(GroupBox3, "edModemState", 24, 28, 185, 21);
    Label3 = MakeLabel(GroupBox3, "Label3", 24, 64, QString::fromUtf8(ItemCaptions::GsmLevel));
    edGsmLevel = MakeEdit(GroupBox3, "edGsmLevel", 160, 60, 49, 21);

    GroupBox4 = MakeGroupBox(this, "GroupBox4", 320, 136, 241, 169,
                             QString::fromUtf8(ItemCaptions::PanelState));
    Label4 = MakeLabel(GroupBox4, "Label4", 24, 32, QString::fromUtf8(ItemCaptions::SupplyVoltage));
    edVoltage = MakeEdit(GroupBox4, "edVoltage", 160, 28, 49, 21);
    edState = MakeEdit(GroupBox4, "edState", 24, 60, 185, 21);
    Label5 = new QLabel(QString::fromUtf8(ItemCaptions::TimeToEndOperation), GroupBox4);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(24, 88, 113, 33);
    Label5->setWordWrap(true);
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    edTimeToEndOperation = MakeEdit(GroupBox4, "edTimeToEndOperation", 160, 92, 49, 21);
    Label6 = MakeLabel(GroupBox4, "Label6", 24, 128, QString::fromUtf8(ItemCaptions::EventsInLog));
    edEventsInLog = MakeEdit(GroupBox4, "edEventsInLog", 160, 124, 49, 21);

    GroupBox5 = MakeGroupBox(this, "GroupBox5", 320, 312, 241, 57);
    Label7 = MakeLabel(GroupBox5, "Label7", 24, 24, QString::fromUtf8(ItemCaptions::Time));
    edTime = MakeEdit(GroupBox5, "edTime", 72, 20, 137, 21);

    GroupBox6 =
        MakeGroupBox(this, "GroupBox6", 16, 392, 545, 161, QString::fromUtf8(ItemCaptions::Zones));
    frameZone1 = new TframeZone(GroupBox6);
    frameZone1->setObjectName(QStringLiteral("frameZone1"));
    frameZone1->setGeometry(16, 24, 87, 129);

    GroupBox7 = MakeGroupBox(this, "GroupBox7", 576, 16, 225, 145);
    Label21 = MakeLabel(GroupBox7, "Label21", 48, 32, QStringLiteral("Порт"));
    cbPort = MakeDropDownList(GroupBox7, "cbPort", 89, 28, 112, 21);
    Label22 = MakeLabel(GroupBox7, "Label22", 25, 64, QStringLiteral("Скорость"));
    Label22->hide();
    cbBaudrate = MakeDropDownList(GroupBox7, "cbBaudrate", 89, 60, 112, 21);
    cbBaudrate->hide();
    btnConnect = new TButton(ConnectCaption, GroupBox7);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnConnect->setGeometry(24, 96, 177, 25);
    // Enter presses the focused button, as Space does: the desktop the window comes from
    // works that way.
    btnConnect->setAutoDefault(true);
    connect(btnConnect, &QPushButton::clicked, this,
            [this] { CatchAtQtBoundary([this] { btnConnectClick(btnConnect); }); });

    Label12 = MakeLabel(this, "Label12", 584, 192, QStringLiteral("Байтов"));
    edByteCount = MakeEdit(this, "edByteCount", 680, 188, 113, 21);
    Label10 = MakeLabel(this, "Label10", 584, 224, QStringLiteral("Пакетов"));
    edPacketCount = MakeEdit(this, "edPacketCount", 680, 220, 113, 21);
    Label8 = MakeLabel(this, "Label8", 592, 448, QString::fromUtf8(ItemCaptions::Group1));
    edGroup1 = MakeEdit(this, "edGroup1", 648, 444, 145, 21);
    Label9 = MakeLabel(this, "Label9", 592, 480, QString::fromUtf8(ItemCaptions::Group2));
    edGroup2 = MakeEdit(this, "edGroup2", 648, 476, 145, 21);

    // The keyboard starts where the work starts: at the port list, from which Tab goes to the
    // button (the hidden baud-rate list between them takes no focus).
    cbPort->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TimerInterval);
    connect(Timer1, &QTimer::timeout, this,
            [this] { CatchAtQtBoundary([this] { Timer1Timer(Timer1); }); });
    Timer1->start();
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    setWindowTitle(windowTitle() + QLatin1Char(' ') + VersionText);

    FZones[0] = frameZone1;
    for (int n = 2; n <= 6; ++n) {
        auto* zone = new TframeZone(GroupBox6);
        FZones[n - 1] = zone;
        zone->lblName->setText(QString::number(n));
        zone->setObjectName(zone->objectName() + QString::number(n));
        const TframeZone* previous = FZones[n - 2];
        zone->setGeometry(previous->x() + previous->width(), frameZone1->y(), frameZone1->width(),
                          frameZone1->height());
        zone->show();
    }

    QStringList troubleNames;
    for (const std::string_view name : TroubleNames) {
        troubleNames << QString::fromUtf8(name);
    }
    // Every item a frame writes a text to. Not the trouble column: its boxes ask for their
    // repaints as they are written, first of all and bottom up, each above all before it.
    const std::vector<QLineEdit*> values = {
        edTime,        edTemperature, edModemState, edGsmLevel, edVoltage, edTimeToEndOperation,
        edEventsInLog, edState,       edGroup1,     edGroup2,   edBalance};
    std::vector<QWidget*> written(values.begin(), values.end());
    for (TframeZone* zone : FZones) {
        written.insert(written.end(),
                       {zone->stState, zone->stAlarm, zone->stMasked, zone->stVoltage});
    }
    FHeldRepaints.SetItems(written);
    // What the panel said fades as a whole once it is old; the counters are the program's own.
    for (QLineEdit* value : values) {
        FStaleItems.push_back(static_cast<TValueEdit*>(value));
    }
    FStaleItems.insert(FStaleItems.end(), FZones.begin(), FZones.end());
    FStaleItems.push_back(frameTroubleBitmask);

    frameTroubleBitmask->SetNames(troubleNames);
    // A trouble present is a fault; its tick stays.
    frameTroubleBitmask->SetCheckedMark(TItemMark::Fault);
    frameTroubleBitmask->setEnabled(false);
    // Disabled only so that clicks do nothing: the troubles must read as clearly as any value.
    QPalette legible = frameTroubleBitmask->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::Base,
                                           QPalette::Button, QPalette::ButtonText}) {
        legible.setColor(QPalette::Disabled, role, legible.color(QPalette::Active, role));
    }
    frameTroubleBitmask->setPalette(legible);

    TAccessibleItems::Apply(*this);

    FComPort = new TComPort(this);
    FComPort->Name = QStringLiteral("ComPort");
    if (FPortLister) {
        FComPort->SetPortLister(FPortLister);
    }
    FComPort->UsePanelLine();
    FComPort->Port = QStringLiteral("COM1");
    FComPort->Events = {evRxChar};
    FComPort->OnRxChar = [this](QObject* Sender, int Count) { ComPortRxChar(Sender, Count); };
    FComPort->OnDeviceLost = [this](QObject*) { ShowDisconnected(); };
    // A file, links followed: a folder or a device of that name is not a settings file.
    if (QFileInfo(ConfigFileName).isFile()) {
        FComPort->ReadSettingsFile(ConfigFileName);
    }
    if (!FNamedPort.isEmpty()) {
        FComPort->Port = FNamedPort;
    }
    FillPortList(cbPort, cbBaudrate, FComPort);
}

void TForm1::Timer1Timer(QObject* /*Sender*/) {
    edPacketCount->setText(QString::number(FAssembler.PacketCount()));
    edByteCount->setText(QString::number(FAssembler.ByteCount()));
}

void TForm1::btnConnectClick(QObject* /*Sender*/) {
    if (btnConnect->Tag == 0) {
        FComPort->Port = cbPort->currentText();
        FComPort->BaudRate = br19200;
        FComPort->WriteSettingsFile(ConfigFileName);
        FComPort->SetConnected(true);
        btnConnect->setText(DisconnectCaption);
        btnConnect->Tag = 1;
        emit FLineEvents.Opened();
    } else {
        FComPort->SetConnected(false);
        ShowDisconnected();
    }
}

void TForm1::ShowDisconnected() {
    btnConnect->setText(ConnectCaption);
    btnConnect->Tag = 0;
    emit FLineEvents.Closed();
}

void TForm1::ShowStale(bool Stale) {
    for (TStaleItem* item : FStaleItems) {
        item->SetStale(Stale);
    }
}

void TForm1::ComPortRxChar(QObject* /*Sender*/, int Count) {
    if (Count <= 0) {
        return;
    }
    FReceiveBuffer.assign(static_cast<std::size_t>(Count), 0);
    const int received = FComPort->ReadBytes(FReceiveBuffer.data(), Count);
    // Only the bytes actually copied are fed: the rest of the buffer holds no data.
    const auto fed = static_cast<std::size_t>(std::clamp(received, 0, Count));
    FAssembler.ProcessBytes(FReceiveBuffer.data(), fed);
    if (fed > 0) {
        emit FLineEvents.Received(FReceiveBuffer.data(), fed);
    }
}

void TForm1::ProcessPacket() {
    FDecoder.Decode(FAssembler.Buffer(), FViews);
    THeldRepaints::TFrame heldRepaints(FHeldRepaints);
    ShowText(heldRepaints, edTime, FViews.Time);
    for (std::size_t i = 0; i < FZones.size(); ++i) {
        const TZoneViews& zone = FViews.Zones[i];
        ShowText(heldRepaints, FZones[i]->stState, zone.State);
        ShowText(heldRepaints, FZones[i]->stAlarm, zone.Alarm);
        ShowText(heldRepaints, FZones[i]->stMasked, zone.Masked);
        ShowText(heldRepaints, FZones[i]->stVoltage, zone.Voltage);
    }
    frameTroubleBitmask->SetValue(FViews.Troubles);
    ShowText(heldRepaints, edTemperature, FViews.Temperature);
    ShowText(heldRepaints, edModemState, FViews.ModemState);
    ShowText(heldRepaints, edGsmLevel, FViews.GsmLevel);
    ShowText(heldRepaints, edVoltage, FViews.Voltage);
    ShowText(heldRepaints, edTimeToEndOperation, FViews.TimeToEndOperation);
    ShowText(heldRepaints, edEventsInLog, FViews.EventsInLog);
    ShowText(heldRepaints, edState, FViews.State);
    ShowText(heldRepaints, edGroup1, FViews.Group1);
    ShowText(heldRepaints, edGroup2, FViews.Group2);
    ShowText(heldRepaints, edBalance, FViews.Balance);
}
