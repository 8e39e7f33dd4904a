#include "PortList.h"

#include "ComPort.h"
#include "MessageBox.h"

#include <QComboBox>
#include <QStringList>

namespace {

constexpr int FirstListedRate = br1200;
constexpr int LastListedRate = br115200;

} // namespace

void FillPortList(QComboBox* PortList, QComboBox* BaudRateList, TComPort* ComPort) {
    try {
        QStringList ports;
        ComPort->EnumComPorts(ports);
        PortList->clear();
        PortList->addItems(ports);
    } catch (const std::exception& error) {
        ShowMessageBox(
            {QStringLiteral("Конфигуратор RXP4417"),
             QStringLiteral("Ошибка чтения списка портов: \r\n") + QString::fromUtf8(error.what()),
             QMessageBox::Critical});
    }

    // One repaint for the whole batch.
    BaudRateList->setUpdatesEnabled(false);
    for (int rate = FirstListedRate; rate <= LastListedRate; ++rate) {
        BaudRateList->addItem(QString::fromLatin1(BaudRateNames[rate]), rate);
    }
    BaudRateList->setUpdatesEnabled(true);

    PortList->setCurrentIndex(PortList->findText(ComPort->Port, Qt::MatchFixedString));
    BaudRateList->setCurrentIndex(BaudRateList->findData(static_cast<int>(ComPort->BaudRate)));

    if (PortList->currentIndex() < 0 && PortList->count() > 0) {
        PortList->setCurrentIndex(0);
        ComPort->Port = PortList->itemText(0);
    }
}
