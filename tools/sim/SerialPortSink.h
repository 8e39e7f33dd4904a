#pragma once

#include "ByteSink.h"

#include <QSerialPort>
#include <QString>

// A real serial device at the panel's settings: 19200 bit/s, 8N1, no flow control.
class TSerialPortSink : public TByteSink {
public:
    // False, with Error naming the device and the reason, when it cannot be opened.
    bool Open(const QString& Device);

    bool Write(const TTimedCapture::TRecord& Chunk) override;

private:
    QSerialPort FPort;
};
