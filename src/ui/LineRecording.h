#pragma once

#include "CaptureRecorder.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>

class TLineEvents;

// Records every byte the window's port receives into a timed capture, as rxp4417-decode
// --record does, while the window shows it. The times count from the start of the recording,
// the program's start: the time between a disconnect and the next connect is kept, and a
// replay counts from the first record. A recording that fails is said once in the error box;
// nothing more is written, and the window goes on.
class TLineRecording : public QObject {
    Q_OBJECT

public:
    TLineRecording(const TLineEvents& Line, QObject* Parent = nullptr);

    // Creates Path, or empties it, and writes the capture's first line; throws when it cannot.
    // Only then does the recording take the line's bytes.
    void Start(const QString& Path);

private:
    void Received(const std::uint8_t* Data, std::size_t Count);

    const TLineEvents& FLine;
    QString FPath;
    TCaptureRecorder FRecorder;
    std::chrono::steady_clock::time_point FStarted;
    // The line's bytes, taken from the start until a write fails.
    QMetaObject::Connection FReceiving;
};
