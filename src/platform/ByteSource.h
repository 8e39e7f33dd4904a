#pragma once

#include <functional>

class QObject;

// Count: the bytes waiting at the moment of the call, at least 1.
using TRxCharEvent = std::function<void(QObject* Sender, int Count)>;
// Called once the source has been closed because its device or its peer went away.
using TDeviceLostEvent = std::function<void(QObject* Sender)>;

// Where the panel's bytes come from: the serial component, or a serial server on the network.
// Every source only listens (nothing is ever sent) and delivers the same way, so that what
// reads the panel does not care which one feeds it: OnRxChar on the thread that owns the
// source whenever bytes wait, one call at a time; ReadBytes to take them; OnDeviceLost once
// the source has closed because the other end vanished.
class TByteSource {
public:
    virtual ~TByteSource() = default;

    TRxCharEvent OnRxChar;
    TDeviceLostEvent OnDeviceLost;

    virtual bool Connected() const = 0;
    // Opens or closes the source; the value it already has does nothing. Opening throws a
    // std::exception that says why it failed and then leaves the source closed. Closing
    // discards every byte not yet read.
    virtual void SetConnected(bool Value) = 0;
    // Copies up to Count bytes already received; never waits. Returns the number copied.
    virtual int ReadBytes(void* Target, int Count) = 0;
};
