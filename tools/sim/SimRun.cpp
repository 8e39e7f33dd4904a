#include "SimRun.h"

#include "DemoScenario.h"
#include "FileSink.h"
#include "LineTiming.h"
#include "PseudoTerminalSink.h"
#include "ScenarioPlayer.h"
#include "SerialPortSink.h"
#include "StopSignal.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

namespace {

// A program that has just opened the port is given this long to set it up
// before the first frame, so that its own set-up cannot flush that frame.
constexpr auto ReaderSettleTime = std::chrono::milliseconds(100);

std::uint64_t RandomSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

QString PlainNumber(double Value) {
    return QString::number(Value, 'f', 2);
}

} // namespace

TSimRun::TSimRun(const TSimOptions& Options, TSay Say)
    : FOptions(Options), FSay(std::move(Say)), FSeed(Options.Seed.value_or(RandomSeed())) {}

TSimRun::~TSimRun() = default;

int TSimRun::Run() {
    if (!OpenInput()) {
        return ExitBadInput;
    }
    const bool prepared = FOptions.ReplayPath.isEmpty() ? PrepareFrames() : PrepareReplay();
    if (!prepared || !OpenSink()) {
        return ExitBadInput;
    }
    if (FOptions.WaitReader) {
        if (!FPseudoTerminal->WaitForReader()) {
            return ExitOk;
        }
        std::this_thread::sleep_for(ReaderSettleTime);
    }
    bool sent = Send();
    // The input failing, or a bad scenario line met in a pipe, ends the run.
    QString inputProblem = FInput.Error();
    if (inputProblem.isEmpty() && FScenario && !FScenario->Error().isEmpty()) {
        inputProblem = InputPath() + QStringLiteral(": ") + FScenario->Error();
    }
    if (FPseudoTerminal && !TStopSignal::Requested()) {
        FPseudoTerminal->Drain();
    }
    if (sent && FFile && !FFile->Finish()) {
        FSay(FFile->Error());
        sent = false;
    }
    if (!sent) {
        return ExitFailure; // what was sent is not known: the sink may have held it back
    }
    if (!inputProblem.isEmpty()) {
        FSay(inputProblem);
    }
    FSay(Summary());
    if (!inputProblem.isEmpty()) {
        return ExitBadInput;
    }
    return FReplayDamaged ? ExitFailure : ExitOk;
}

const QString& TSimRun::InputPath() const {
    return FOptions.ReplayPath.isEmpty() ? FOptions.ScenarioPath : FOptions.ReplayPath;
}

bool TSimRun::OpenInput() {
    if (InputPath().isEmpty()) {
        return true;
    }
    if (!FInput.Open(InputPath())) {
        FSay(FInput.Error());
        return false;
    }
    if (FOptions.Loop && !FInput.CanRewind()) {
        FSay(InputPath() + QStringLiteral(": --loop reads the file again from its start, which "
                                          "a pipe cannot do"));
        return false;
    }
    return true;
}

bool TSimRun::PrepareReplay() {
    FReplay = std::make_unique<TCaptureReplay>(FInput, FOptions.Loop);
    FReplay->SetOnProblem([this](const std::string& Problem) {
        FReplayDamaged = true;
        FSay(InputPath() + QStringLiteral(": ") + QString::fromStdString(Problem));
    });
    if (!FReplay->HasBytes()) {
        FSay(FInput.Error().isEmpty() ? InputPath() + QStringLiteral(" holds no bytes to send")
                                      : FInput.Error());
        return false;
    }
    FChunks = FReplay.get();
    return true;
}

bool TSimRun::PrepareFrames() {
    if (FOptions.ScenarioPath.isEmpty()) {
        FFrames = std::make_unique<TDemoScenario>(FOptions.Start, FSeed);
    } else {
        auto player = std::make_unique<TScenarioPlayer>(
            TScenarioPlayer::InitialFields(FOptions.Start), FOptions.Loop, FInput);
        // A file is checked whole before anything is sent; a pipe, as it comes.
        if (FInput.IsRegularFile() && !player->Check()) {
            FSay(FInput.Error().isEmpty() ? InputPath() + QStringLiteral(": ") + player->Error()
                                          : FInput.Error());
            return false;
        }
        FScenario = player.get();
        FFrames = std::move(player);
    }
    TTransmitOptions transmit;
    transmit.IntervalUs = static_cast<std::uint64_t>(std::llround(FOptions.IntervalMs * 1000));
    transmit.CorruptRate = FOptions.CorruptRate;
    transmit.GarbageRate = FOptions.GarbageRate;
    transmit.Split = FOptions.Split;
    transmit.Seed = FSeed;
    transmit.FrameLimit = FOptions.Count;
    FSchedule = std::make_unique<TTransmitSchedule>(*FFrames, transmit);
    FSchedule->SetOnDelayRaised([this](std::uint64_t RequestedUs) {
        FSay(QStringLiteral("frames %1 ms apart are faster than the line carries them; "
                            "sending them %2 ms apart (80 bytes at 19200 bit/s)")
                 .arg(PlainNumber(static_cast<double>(RequestedUs) / 1000.0),
                      PlainNumber(TLineTiming::AirtimeUs(80) / 1000.0)));
    });
    FChunks = FSchedule.get();
    return true;
}

bool TSimRun::OpenSink() {
    switch (FOptions.Output) {
    case TSimOptions::TOutput::PseudoTerminal: {
        auto terminal = std::make_unique<TPseudoTerminalSink>();
        if (!terminal->Open() || (!FOptions.Link.isEmpty() && !terminal->MakeLink(FOptions.Link))) {
            FSay(terminal->Error());
            return false;
        }
        std::printf("%s\n", terminal->SlavePath().toLocal8Bit().constData());
        std::fflush(stdout);
        FPseudoTerminal = terminal.get();
        FSink = std::move(terminal);
        return true;
    }
    case TSimOptions::TOutput::SerialPort: {
        auto port = std::make_unique<TSerialPortSink>();
        if (!port->Open(FOptions.Device)) {
            FSay(port->Error());
            return false;
        }
        FSink = std::move(port);
        return true;
    }
    case TSimOptions::TOutput::File: {
        auto output = std::make_unique<TFileSink>();
        if (!output->Open(FOptions.OutputPath, FOptions.Timed)) {
            FSay(output->Error());
            return false;
        }
        FFile = output.get();
        FSink = std::move(output);
        return true;
    }
    }
    return false;
}

// Sends every chunk at its time; false when the sink failed.
bool TSimRun::Send() {
    const auto start = std::chrono::steady_clock::now();
    TTimedCapture::TRecord chunk;
    while (!TStopSignal::Requested() && FChunks->Next(chunk)) {
        if (FSink->Paced() &&
            !TStopSignal::SleepUntil(start + std::chrono::microseconds(chunk.TimeUs))) {
            break;
        }
        if (!FSink->Write(chunk)) {
            FSay(FSink->Error());
            return false;
        }
    }
    return true;
}

QString TSimRun::Summary() const {
    QString summary;
    if (FSchedule) {
        summary = QStringLiteral("%1 frames sent").arg(FSchedule->FrameCount());
        if (FSchedule->CorruptedCount() > 0) {
            summary += QStringLiteral(", %1 of them with a wrong checksum")
                           .arg(FSchedule->CorruptedCount());
        }
        if (FSchedule->NoiseBurstCount() > 0) {
            summary += QStringLiteral(", %1 noise bursts of %2 bytes in all")
                           .arg(FSchedule->NoiseBurstCount())
                           .arg(FSchedule->NoiseByteCount());
        }
        const bool chance = FOptions.ScenarioPath.isEmpty() || FOptions.CorruptRate > 0 ||
                            FOptions.GarbageRate > 0 || FOptions.Split;
        if (!FOptions.Seed && chance) {
            summary += QStringLiteral(" (--seed %1 repeats this run)").arg(FSeed);
        }
    } else {
        summary = QStringLiteral("%1 bytes sent").arg(FReplay->ByteCount());
    }
    if (FSink->DroppedCount() > 0) {
        summary += QStringLiteral("; %1 bytes dropped while no program read the pseudo-terminal")
                       .arg(FSink->DroppedCount());
    }
    return summary;
}
