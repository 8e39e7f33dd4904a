#pragma once

#include "ByteSink.h"
#include "CaptureReplay.h"
#include "FileInput.h"
#include "FrameSource.h"
#include "SimCommandLine.h"
#include "TransmitSchedule.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TFileSink;
class TPseudoTerminalSink;
class TScenarioPlayer;

// One run of the simulator as its options ask: what to send (the demonstration, a scenario
// file, a capture replayed), where (a new pseudo-terminal, a serial device, a file), and the
// count of what was sent at the end. The pseudo-terminal's path goes to standard output, every
// message to Say, each on its own (the program puts them on standard error).
class TSimRun {
public:
    static constexpr int ExitOk = 0;
    // Sending failed, or the capture replayed was damaged (it is sent as far as it can be read).
    static constexpr int ExitFailure = 1;
    // A file that cannot be read, a bad scenario line, a device or output that cannot be opened.
    static constexpr int ExitBadInput = 2;

    using TSay = std::function<void(const QString& Message)>;

    TSimRun(const TSimOptions& Options, TSay Say);
    ~TSimRun();
    TSimRun(const TSimRun&) = delete;
    TSimRun& operator=(const TSimRun&) = delete;

    // Sends everything, or until a stop signal (TStopSignal); returns the exit status.
    int Run();

private:
    const QString& InputPath() const;
    bool OpenInput();
    bool PrepareReplay();
    bool PrepareFrames();
    bool OpenSink();
    bool Send();
    QString Summary() const;

    TSimOptions FOptions;
    TSay FSay;
    std::uint64_t FSeed;
    TFileInput FInput;
    std::unique_ptr<TFrameSource> FFrames;
    TScenarioPlayer* FScenario = nullptr;
    std::unique_ptr<TTransmitSchedule> FSchedule;
    std::unique_ptr<TCaptureReplay> FReplay;
    TChunkSource* FChunks = nullptr;
    bool FReplayDamaged = false;
    std::unique_ptr<TByteSink> FSink;
    TPseudoTerminalSink* FPseudoTerminal = nullptr;
    TFileSink* FFile = nullptr;
};
