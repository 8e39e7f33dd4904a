#pragma once

#include <QString>

#include <stdexcept>

// Failures of the serial component. Both carry their whole user-facing message.
//
// EComPort: settings-file failures, "<port> Error: <text>".
class EComPort : public std::runtime_error {
public:
    EComPort(const QString& PortName, const QString& Text)
        : std::runtime_error((PortName + QStringLiteral(" Error: ") + Text).toStdString()) {}
};

// EComPortExt: device failures, "COM Port Error: <text> on <port>".
class EComPortExt : public std::runtime_error {
public:
    EComPortExt(const QString& Text, const QString& PortName)
        : std::runtime_error(
              (QStringLiteral("COM Port Error: ") + Text + QStringLiteral(" on ") + PortName)
                  .toStdString()) {}
};
