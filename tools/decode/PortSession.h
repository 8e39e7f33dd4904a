#pragma once

#include "ComPort.h"
#include "StopSignals.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class TCaptureDecoder;
class TCaptureRecorder;
class TConsoleApplication;

// Reads the panel live from a serial port through the serial component, with the window's
// line settings (19200 bit/s, 8N1, no flow control, DTR and RTS off; nothing is sent),
// feeding the decoder and the recording as bytes arrive, until a stop signal or the loss of
// the device.
class TPortSession {
public:
    enum class TEnd { Stopped, DeviceLost, OutputFailed, RecordingFailed, Failed };

    // SilenceSeconds: the time without a valid frame after which the decoder reports
    // silence; 0 for never.
    TPortSession(TConsoleApplication& Application, TCaptureDecoder& Decoder,
                 TCaptureRecorder* Recorder, double SilenceSeconds);
    ~TPortSession();
    TPortSession(const TPortSession&) = delete;
    TPortSession& operator=(const TPortSession&) = delete;

    // Opens the device. False when it cannot be opened; Problem then says why, in the words
    // of TPortDiagnosis: "cannot open /dev/ttyUSB0: no such device".
    bool Open(const QString& DevicePath, std::string& Problem);
    // Runs until the end; Problem holds an escaped failure's message for TEnd::Failed.
    TEnd Run(std::string& Problem);

private:
    void ReceiveBytes(int Count);
    void Finish(TEnd End);

    TConsoleApplication& FApplication;
    TCaptureDecoder& FDecoder;
    TCaptureRecorder* FRecorder;
    double FSilenceSeconds;
    TComPort FPort;
    QEventLoop FLoop;
    QTimer FSilenceTimer;
    TStopSignals FStopSignals;
    std::vector<std::uint8_t> FBuffer;
    std::chrono::steady_clock::time_point FOpenedAt;
    bool FEnded = false;
    TEnd FEnd = TEnd::Stopped;
    std::string FProblem;
};
