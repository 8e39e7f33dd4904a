#include "PortSession.h"

#include "CaptureDecoder.h"
#include "CaptureRecorder.h"
#include "ConsoleApplication.h"
#include "FailureHandler.h"
#include "PortDiagnosis.h"

#include <cmath>

TPortSession::TPortSession(TConsoleApplication& Application, TCaptureDecoder& Decoder,
                           TCaptureRecorder* Recorder, double SilenceSeconds)
    : FApplication(Application), FDecoder(Decoder), FRecorder(Recorder),
      FSilenceSeconds(SilenceSeconds), FStopSignals([this] { Finish(TEnd::Stopped); }) {
    // The window's settings (set up in its creation handler), the port aside.
    FPort.UsePanelLine();
    FPort.Events = evRxChar;
    FPort.OnRxChar = [this](QObject*, int Count) { ReceiveBytes(Count); };
    FPort.OnDeviceLost = [this](QObject*) { Finish(TEnd::DeviceLost); };
    FApplication.OnEscaped = [this](const char* Message) {
        // The serial component reports "Device lost" right after telling us; that one is
        // already handled.
        if (!FEnded) {
            FProblem = Message;
            Finish(TEnd::Failed);
        }
    };

    FSilenceTimer.setSingleShot(true);
    FSilenceTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FSilenceTimer, &QTimer::timeout, [this] {
        CatchAtQtBoundary([this] {
            // Reported once; a valid frame starts the timer again.
            FDecoder.ReportSilence(FSilenceSeconds);
            if (FDecoder.Flush() != 0) {
                Finish(TEnd::OutputFailed);
            }
        });
    });
}

TPortSession::~TPortSession() {
    FApplication.OnEscaped = nullptr;
}

bool TPortSession::Open(const QString& DevicePath, std::string& Problem) {
    if (!TPortDiagnosis::Open(FPort, DevicePath, Problem)) {
        return false;
    }
    FOpenedAt = std::chrono::steady_clock::now();
    if (FSilenceSeconds > 0) {
        FSilenceTimer.start(static_cast<int>(std::lround(FSilenceSeconds * 1000)));
    }
    return true;
}

TPortSession::TEnd TPortSession::Run(std::string& Problem) {
    if (!FEnded) {
        FLoop.exec();
    }
    FSilenceTimer.stop();
    FPort.SetConnected(false);
    Problem = FProblem;
    return FEnd;
}

void TPortSession::ReceiveBytes(int Count) {
    if (FEnded) {
        return;
    }
    FBuffer.resize(static_cast<std::size_t>(Count));
    const int got = FPort.ReadBytes(FBuffer.data(), Count);
    if (got <= 0) {
        return;
    }
    if (FRecorder != nullptr) {
        const auto since = std::chrono::steady_clock::now() - FOpenedAt;
        FRecorder->Append(static_cast<std::uint64_t>(
                              std::chrono::duration_cast<std::chrono::microseconds>(since).count()),
                          FBuffer.data(), static_cast<std::size_t>(got));
        if (FRecorder->Flush() != 0) {
            Finish(TEnd::RecordingFailed);
            return;
        }
    }
    const std::int64_t validBefore = FDecoder.Assembler().ValidCount();
    FDecoder.Feed(FBuffer.data(), static_cast<std::size_t>(got));
    if (FDecoder.Flush() != 0) {
        Finish(TEnd::OutputFailed);
        return;
    }
    if (FDecoder.Assembler().ValidCount() != validBefore && FSilenceSeconds > 0) {
        FSilenceTimer.start();
    }
}

void TPortSession::Finish(TEnd End) {
    if (FEnded) {
        return;
    }
    FEnded = true;
    FEnd = End;
    FLoop.quit();
}
