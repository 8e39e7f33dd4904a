#include "SerialPortSink.h"

#include "LineTiming.h"

namespace {

// Time the port may take beyond the line time before a write counts as stuck.
constexpr int WriteSlackMs = 2000;

} // namespace

bool TSerialPortSink::Open(const QString& Device) {
    FPort.setPortName(Device);
    FPort.setBaudRate(QSerialPort::Baud19200);
    FPort.setDataBits(QSerialPort::Data8);
    FPort.setParity(QSerialPort::NoParity);
    FPort.setStopBits(QSerialPort::OneStop);
    FPort.setFlowControl(QSerialPort::NoFlowControl);
    if (!FPort.open(QIODevice::WriteOnly)) {
        FError =
            QStringLiteral("cannot open ") + Device + QStringLiteral(": ") + FPort.errorString();
        return false;
    }
    return true;
}

bool TSerialPortSink::Write(const TTimedCapture::TRecord& Chunk) {
    const auto size = static_cast<qint64>(Chunk.Bytes.size());
    if (FPort.write(reinterpret_cast<const char*>(Chunk.Bytes.data()), size) != size) {
        FError = QStringLiteral("writing to ") + FPort.portName() + QStringLiteral(": ") +
                 FPort.errorString();
        return false;
    }
    const int timeoutMs =
        static_cast<int>(TLineTiming::AirtimeUs(Chunk.Bytes.size()) / 1000) + WriteSlackMs;
    while (FPort.bytesToWrite() > 0) {
        if (!FPort.waitForBytesWritten(timeoutMs)) {
            FError = QStringLiteral("writing to ") + FPort.portName() + QStringLiteral(": ") +
                     FPort.errorString();
            return false;
        }
    }
    return true;
}
