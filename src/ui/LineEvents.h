#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>

class TStatusViews;

// What happens on the window's line, for the behaviours that follow it (the staleness of the
// items, the alerts, the recording): the window emits, they listen. Every signal is emitted
// on the window's thread, from inside the window's own handlers, and its receivers run at once.
class TLineEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The port was opened by a connect.
    void Opened();
    // The port was closed by a disconnect, or lost (the device went away).
    void Closed();
    // Bytes as read from the port, once the window has taken them in.
    void Received(const std::uint8_t* Data, std::size_t Count);
    // A frame whose checksum matched has been shown; Views holds its texts until the next.
    void FrameShown(const TStatusViews& Views);
};
